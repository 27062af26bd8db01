// The typed workbook: written, read back, typed into by hand, taken apart,
// and re-saved by LibreOffice and Gnumeric (as .xlsx and .ods) where they
// are installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/fields.h"
#include "batch/workbook.h"
#include "gamedata/records.h"
#include "support/gamedir.h"
#include "support/zip_parts.h"
#include "tables_fixture.h"

namespace {

// Part that the tests below inspect and edit, used as the key into the unpacked archive. The
// refusal test expects the same path in its messages, so the two must stay alike.
const char kSheet[] = "xl/worksheets/sheet1.xml";

// Uses EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and only compile
// in functions returning void. After a failed export the calling test therefore goes on with
// whatever bytes holds.
std::string Exported(const GameTables& g) {
  std::string bytes, why;
  EXPECT_TRUE(ExportWorkbook(g, bytes, why)) << why;
  return bytes;
}

// For workbooks that must be readable: a refusal is recorded as a failure with the reader's
// reason. The refusal test calls ReadWorkbook itself instead.
std::vector<SheetRow> Read(std::string_view bytes) {
  std::vector<SheetRow> rows;
  std::string why;
  EXPECT_TRUE(ReadWorkbook(bytes, rows, why)) << why;
  return rows;
}

// Hands the rows to ImportRows under the name "in", the same name the message test gives
// ImportCsv, so the problem lists of the two can be compared as whole strings.
ImportResult ApplyWorkbook(std::string_view bytes, const GameTables& before) {
  return ImportRows(Read(bytes), "in", before);
}

// The cell element named `ref` in the sheet's XML, put in place by `cell`.
std::string WithCell(std::string xml, const std::string& ref, const std::string& cell) {
  // The closing quote is part of the search, so "N3" does not match N30. It needs r to be the
  // first attribute of the element.
  size_t at = xml.find("<c r=\"" + ref + "\"");
  if (at == std::string::npos) return xml;
  size_t open_end = xml.find('>', at);
  // An element closed in its own tag, as <c r="N3" s="1"/>, ends at that tag. Looking for </c>
  // there would run on and swallow the next cell. Otherwise the end lies past the four characters
  // of </c>.
  size_t end = xml[open_end - 1] == '/' ? open_end + 1 : xml.find("</c>", at) + 4;
  return xml.replace(at, end - at, cell);
}

// The attributes of the cell `ref`, as written.
std::string CellTag(const std::string& xml, const std::string& ref) {
  // Gives the text from <c up to, but without, the closing >, so only attributes are searched
  // later and never the value. A cell that is not there gives an empty string.
  size_t at = xml.find("<c r=\"" + ref + "\"");
  return at == std::string::npos ? "" : xml.substr(at, xml.find('>', at) - at);
}

// The sheet's columns follow the order of the enum, value 0 standing in A. One letter is enough
// only up to value 25, which is Z.
char Letter(Column c) { return char('A' + int(c)); }

TEST(WorkbookRoundTrip, ExportThenImportChangesNothing) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    // Seeds 1 to 3 give generated tables, 4 to 12 random ones. The random names have 0 to 20
    // bytes, each from 1 to 255, so control characters, markup signs and bytes above 127 must come
    // through the XML too.
    GameTables g = seed <= 3 ? Generated(seed) : RandomTables(seed);
    const std::string bytes = Exported(g);
    // As written, and as a plain archiver re-saves it: the same parts
    // stored without compression, in another order.
    for (const std::string& book : {bytes, ZipOf(UnzipParts(bytes), false)}) {
      // The tables that were exported are also the ones imported onto, so a difference can only
      // come from the way through the workbook.
      ImportResult r = ApplyWorkbook(book, g);
      ASSERT_EQ(r.problems, std::vector<std::string>{}) << "seed " << seed;
      EXPECT_TRUE(SameTables(r.after, g)) << "seed " << seed;
      // Equal tables are not enough: the import must not report a rewrite of the same value as a
      // change either.
      EXPECT_EQ(r.players + r.team_names + r.abbreviations, 0);
    }
  }
}

// Reads the XML of the export as text. Row 1 is the header, so row 2 stands for the first player
// and is the sample for each column's type and style.
TEST(WorkbookExport, NumbersAsNumbersNamesAsTextIdsLockedChecksFromTheRules) {
  GameTables g = Generated();
  ZipParts parts = UnzipParts(Exported(g));
  const std::string& sheet = parts[kSheet];
  // Numbers carry no type (t="n" is the default); names are shared strings.
  for (Column c : {Column::Player, Column::Slot, Column::Photo, Column::BattingSkill,
                   Column::BowlingAverage})
    EXPECT_EQ(CellTag(sheet, std::string(1, Letter(c)) + "2").find(" t="), std::string::npos)
        << ColumnName(c);
  // The blank before t= ties the match to the attribute t itself, not to the tail of a longer
  // attribute name.
  for (Column c : {Column::TeamName, Column::Name, Column::Hand, Column::BowlerType})
    EXPECT_NE(CellTag(sheet, std::string(1, Letter(c)) + "2").find(" t=\"s\""), std::string::npos)
        << ColumnName(c);
  EXPECT_NE(sheet.find("<sheetProtection"), std::string::npos);
  EXPECT_NE(sheet.find("state=\"frozen\""), std::string::npos);
  // With the blank, this finds a <col> element and not merely the <cols> around it.
  EXPECT_NE(sheet.find("<col "), std::string::npos);
  // Locked: the cells' style has no protection of its own (locked is the
  // default); an editable cell's style unlocks it.
  const std::string& styles = parts["xl/styles.xml"];
  // Kept in file order, because a cell's s attribute is a zero-based index into <cellXfs>.
  std::vector<std::string> xfs;
  // Starting at <cellXfs> passes over the <xf> elements of <cellStyleXfs> before it, which would
  // shift the indexes.
  for (size_t at = styles.find("<xf ", styles.find("<cellXfs")); at != std::string::npos;
       at = styles.find("<xf ", at + 1)) {
    size_t tag_end = styles.find('>', at);
    // An <xf> with content is taken up to </xf>, so a <protection> element nested in it is part of
    // the text searched for locked="0".
    size_t end = styles[tag_end - 1] == '/' ? tag_end : styles.find("</xf>", at);
    xfs.push_back(styles.substr(at, end - at));
  }
  auto unlocked = [&](Column c) {
    std::string tag = CellTag(sheet, std::string(1, Letter(c)) + "2");
    size_t s = tag.find(" s=\"");
    // A cell without s has style 0. Otherwise the number begins four characters on, after the
    // blank, s, = and the quote: from s="3" stoul gets 3" and stops at the quote.
    size_t i = s == std::string::npos ? 0 : std::stoul(tag.substr(s + 4));
    return i < xfs.size() && xfs[i].find("locked=\"0\"") != std::string::npos;
  };
  for (int i = 0; i < kColumnCount; ++i) {
    const Column c = Column(i);
    const bool locked = IsReadOnlyColumn(c);
    EXPECT_EQ(unlocked(c), !locked) << ColumnName(c);
    // Every editable column is checked, the locked ones are not.
    std::string range = std::string(1, Letter(c)) + "2:" + Letter(c) + "129\"";
    // The range runs from row 2 to row 129, that is 128 players below the header. With the quotes
    // at both ends, a check that covers only a part of the column does not match.
    EXPECT_EQ(sheet.find("sqref=\"" + range) != std::string::npos, !locked) << ColumnName(c);
    // A list holds the words the import takes.
    std::vector<std::string> words = FieldWords(c);
    // Columns without a fixed set of words have no list to compare.
    if (words.empty()) continue;
    std::string list;
    for (const std::string& w : words) list += (list.empty() ? "" : ",") + w;
    EXPECT_NE(sheet.find("<formula1>\"" + list + "\"</formula1>"), std::string::npos) << list;
  }
  // The running skill has no tenth of 9, the others do.
  EXPECT_NE(sheet.find("T2&lt;=14.8,ROUND(T2,1)=T2,MOD(ROUND(T2*10,0),10)&lt;=8"), std::string::npos);
  // In the T2 rule above, 7.9 gives 79, and 79 mod 10 is 9, more than 8, so it is refused; 14.8
  // gives 148 and 8, which passes. The parenthesis that ends the N2 text shows that no such
  // condition follows there.
  EXPECT_NE(sheet.find("N2&lt;=14.9,ROUND(N2,1)=N2)"), std::string::npos);
  EXPECT_NE(sheet.find("O2&lt;=6553.5,ROUND(O2,1)=O2"), std::string::npos);
}

TEST(WorkbookRead, EveryKindOfCellAsTheCsvHoldsIt) {
  // Shared strings with runs and a reading aid, inline strings, numbers in
  // long forms, truth values, a formula's result, rows and cells without
  // their place, an empty row between.
  const std::string shared =
      "<si><t>player</t></si><si><r><t>na</t></r><r><t>me</t></r><rPh><t>x</t></rPh></si>"
      "<si><t>batting_skill</t></si><si><t>keeper</t></si><si><t>batting_average</t></si>"
      "<si><t xml:space=\"preserve\"> O'Neil, J </t></si>";
  // In cells of type s the value is a zero-based index into the shared strings. Index 1 joins the
  // runs "na" and "me" to "name" and leaves out the "x" of the reading aid; index 5 keeps its
  // outer spaces.
  const std::string data =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"D1\" t=\"s\"><v>3</v></c><c r=\"E1\" t=\"s\"><v>4</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><v>1</v></c><c r=\"B2\" t=\"s\"><v>5</v></c>"
      "<c r=\"C2\"><v>12.5</v></c><c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\"><v>41.899999999999999</v></c></row>"
      "<row r=\"3\"><c r=\"A3\" s=\"1\"/></row>"
      "<row><c><v>2.0E1</v></c><c t=\"inlineStr\"><is><t>=1+1</t></is></c><c t=\"str\"><f>1+1</f><v>x</v></c>"
      "<c t=\"b\"><v>0</v></c></row>";
  std::vector<SheetRow> rows = Read(ZipOf(WorkbookAround(data, shared)));
  // Four rows are written, but row 3 holds only a styled cell without a value and gives no
  // SheetRow.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].line, 1);
  EXPECT_EQ(rows[0].cells, (std::vector<std::string>{"player", "name", "batting_skill", "keeper",
                                                     "batting_average"}));
  EXPECT_EQ(rows[1].line, 2);
  // 41.899999999999999 and 41.9 are the same double, and the short form must come out, as a
  // player's average would otherwise seem to have too many decimals.
  EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"1", " O'Neil, J ", "12.5", "TRUE", "41.9"}));
  EXPECT_EQ(rows[2].line, 4);
  // A text that a spreadsheet would run is text here, given as it is (the
  // CSV's ' guard is the CSV's alone); the row is as wide as the header.
  EXPECT_EQ(rows[2].cells, (std::vector<std::string>{"20", "=1+1", "x", "FALSE", ""}));
}

TEST(WorkbookRead, AnOdsSpreadsheetsFirstTable) {
  // Repeated cells and rows (empty ones to the sheet's edges), spaces kept
  // as <text:s>, paragraphs, truth values, numbers, a covered cell.
  auto str = [](const std::string& inner) {
    return "<table:table-cell office:value-type=\"string\"><text:p>" + inner + "</text:p></table:table-cell>";
  };
  // The displayed text is "shown" on purpose: the result must come from office:value, not from the
  // paragraph. A repeat count makes one element stand for several equal cells.
  auto num = [](const std::string& v, const std::string& repeat = "") {
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + v + "\"" +
           (repeat.empty() ? "" : " table:number-columns-repeated=\"" + repeat + "\"") +
           "><text:p>shown</text:p></table:table-cell>";
  };
  // Together with the four cells before it, this fills a row to 16384 columns. The reader must
  // drop such a tail, as the rows expected below are only four cells wide.
  const std::string empty_cells = "<table:table-cell table:number-columns-repeated=\"16380\"/>";
  const std::string rows =
      "<table:table-row>" + str("player") + str("name") + str("batting_skill") + str("bowling_skill") +
      empty_cells + "</table:table-row>"
      "<table:table-row>" + num("1") + str("<text:s/>O'Neil,<text:s text:c=\"2\"/>J") +
      num("12.5", "2") + empty_cells + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"3\">" + empty_cells + "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"2\">" +
      "<table:table-cell table:number-columns-repeated=\"2\"/>" +
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE</text:p></table:table-cell>"
      "<table:covered-table-cell office:value-type=\"string\"><text:p>a</text:p><text:p>b</text:p></table:covered-table-cell>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1048570\">" + empty_cells + "</table:table-row>";
  std::vector<SheetRow> read = Read(ZipOf(SpreadsheetAround(rows)));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].cells, (std::vector<std::string>{"player", "name", "batting_skill", "bowling_skill"}));
  EXPECT_EQ(read[1].line, 2);
  // A <text:s> without a count is one space, and text:c="2" makes two. The 12.5 repeated twice
  // fills both skill columns.
  EXPECT_EQ(read[1].cells, (std::vector<std::string>{"1", " O'Neil,  J", "12.5", "12.5"}));
  EXPECT_EQ(read[2].line, 6);
  EXPECT_EQ(read[3].line, 7);
  // The covered cell keeps its own text, with its two paragraphs joined by a line break.
  EXPECT_EQ(read[3].cells, (std::vector<std::string>{"", "", "TRUE", "a\nb"}));
}

TEST(WorkbookRead, ValuesTypedOutsideTheChecksGetTheCsvMessages) {
  struct Case {
    const char* column;
    // Begins inside the open tag, since the test writes <c r="B2" before it: it is either > at
    // once or a type attribute first. The first case thus becomes <c r="B2"><v>15</v></c>.
    std::string cell;  // the <c> element's type and content
    std::string csv;   // the same value as the CSV would hold it
  } cases[] = {
      {"batting_skill", "><v>15</v>", "15"},
      {"batting_skill", "><v>12.55</v>", "12.55"},
      {"running_skill", "><v>7.9</v>", "7.9"},
      {"batting_average", " t=\"inlineStr\"><is><t>1.234,5</t></is>", "1.234,5"},
      {"bowling_average", "><v>-1</v>", "-1"},
      {"photo", "><v>72</v>", "72"},
      {"hand", " t=\"b\"><v>1</v>", "TRUE"},
      {"keeper", " t=\"e\"><v>#N/A</v>", "#N/A"},
      {"name", " t=\"inlineStr\"><is><t>A name of twenty-five ch</t></is>", "A name of twenty-five ch"},
      {"abbreviation", " t=\"inlineStr\"><is><t>ABCD</t></is>", "ABCD"},
      {"player", "><v>1.5</v>", "1.5"},
  };
  GameTables g = Generated();
  for (const Case& c : cases) {
    std::string data = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>player</t></is></c>"
                       "<c r=\"B1\" t=\"inlineStr\"><is><t>" + std::string(c.column) +
                       "</t></is></c></row><row r=\"2\"><c r=\"A2\"><v>3</v></c><c r=\"B2\"" +
                       c.cell + "</c></row>";
    ImportResult wb = ApplyWorkbook(ZipOf(WorkbookAround(data)), g);
    // The value is quoted because 1.234,5 holds a comma and would otherwise split into two fields.
    ImportResult csv = ImportCsv("player," + std::string(c.column) + "\r\n3,\"" + c.csv + "\"\r\n", "in", g);
    // Without this, two empty lists would compare equal and a value that both imports accept would
    // pass.
    EXPECT_FALSE(wb.problems.empty()) << c.column << " " << c.csv;
    EXPECT_EQ(wb.problems, csv.problems) << c.column << " " << c.csv;
  }
}

TEST(WorkbookRead, AnEditLandsExactly) {
  GameTables g = Generated();
  ZipParts parts = UnzipParts(Exported(g));
  // A reference, so the edits land in parts, which is zipped again below.
  std::string& sheet = parts[kSheet];
  sheet = WithCell(sheet, "N3", "<c r=\"N3\"><v>13.5</v></c>");
  sheet = WithCell(sheet, "F3", "<c r=\"F3\" t=\"inlineStr\"><is><t>New Name</t></is></c>");
  // The truth value has to arrive as the same flag that the word "yes" sets in the expected
  // record.
  sheet = WithCell(sheet, "H3", "<c r=\"H3\" t=\"b\"><v>1</v></c>");
  ImportResult r = ApplyWorkbook(ZipOf(parts), g);
  ASSERT_EQ(r.problems, std::vector<std::string>{});
  // Row 3 is player 2, as the header takes row 1. SetField returns an empty string on success.
  PlayerRecord want = PlayerIn(g, 2);
  ASSERT_EQ(SetField(Column::BattingSkill, "13.5", want), "");
  ASSERT_EQ(SetField(Column::Name, "New Name", want), "");
  ASSERT_EQ(SetField(Column::AllRounder, "yes", want), "");
  GameTables expected = g;
  SetPlayerIn(expected, 2, want);
  // Compares all tables, so an edit that also touched another field or player would show.
  EXPECT_TRUE(SameTables(r.after, expected));
  // Three fields were changed, but players counts records, not fields.
  EXPECT_EQ(r.players, 1);
}

TEST(WorkbookRead, RefusesWhatIsNoWorkbookItCanRead) {
  const std::string header = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>player</t></is></c></row>";
  ZipParts doctype = WorkbookAround(header);
  doctype[kSheet] = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><worksheet>&a;</worksheet>";
  ZipParts no_sheet = WorkbookAround(header);
  no_sheet.erase(kSheet);
  // 33 MiB of blanks between rows are harmless as XML, so the unpacked size is all there is to
  // refuse.
  ZipParts huge = WorkbookAround(header + std::string(33 * 1024 * 1024, ' '));
  // Here why is a fragment that the message must contain, not the whole message. XFE is column
  // 16385, one past XFD, the last column of a sheet.
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;
  } cases[] = {
      {"text", "player,team\r\n", "not a workbook: Not a zip archive"},
      {"empty", "", "not a workbook"},
      {"other archive", ZipOf({{"a.txt", "a"}}), "not a workbook: it has no xl/workbook.xml"},
      {"no sheet", ZipOf(no_sheet), "not a workbook: it has no xl/worksheets/sheet1.xml"},
      {"broken XML", ZipOf(WorkbookAround("<row r=\"1\"><c>")),
       "xl/worksheets/sheet1.xml of the workbook is not XML: mismatched tag on its line 1"},
      {"document type", ZipOf(doctype), "declares a document type"},
      {"shared string missing", ZipOf(WorkbookAround("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")),
       "shared string \"0\" that is not there"},
      {"cell in another row", ZipOf(WorkbookAround("<row r=\"2\"><c r=\"A1\"><v>1</v></c></row>")),
       "cell \"A1\" is out of place"},
      {"rows backwards", ZipOf(WorkbookAround("<row r=\"2\"/><row r=\"1\"/>")), "row \"1\" is out of place"},
      {"beyond a sheet", ZipOf(WorkbookAround("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>")),
       "cell \"XFE1\" is no cell of a sheet"},
      {"unpacks too large", ZipOf(huge), "larger than 32 MiB unpacked"},
  };
  for (const Case& c : cases) {
    std::vector<SheetRow> rows;
    std::string why;
    EXPECT_FALSE(ReadWorkbook(c.bytes, rows, why)) << c.what;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    // A refusal must leave no rows behind, so a caller cannot import the part read before the
    // error.
    EXPECT_TRUE(rows.empty()) << c.what;
  }
}

// --- re-saved by the spreadsheets themselves ------------------------------------

bool Installed(const char* program) {
  // The shell's command -v exits with 0 only if it finds the program. The name goes into the
  // command line unquoted, so it must be a plain word.
  return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Skipped where the program is missing, except where the caller (.ci/run)
// asks for these tests to run.
bool NeedOrSkip(const char* program) {
  if (Installed(program)) return true;
  // The variable only has to be set; its value is not looked at. The caller still skips after
  // false, but gtest reports a test with a recorded failure as failed, not as skipped.
  if (std::getenv("OVS_NEED_SPREADSHEETS")) ADD_FAILURE() << program << " is not installed";
  return false;
}

// Binary mode keeps the archive's bytes as they are. The stream is a temporary, closed at the end
// of the statement, so the file is complete before a spreadsheet opens it.
void Save(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Load(const std::string& path) {
  std::vector<uint8_t> b = ReadFileBytes(path);
  return std::string(b.begin(), b.end());
}

// The command is only built here as a shell line; the test runs it and expects status 0. The
// program name also decides whether the test is skipped and how it is called.
struct Spreadsheet {
  const char* program;
  // Re-saves in/NAME.xlsx as out/NAME.xlsx for each NAME, in DIR.
  std::string (*command)(const std::string& dir);
};

// Both save it again as .xlsx and as .ods.
std::string LibreOffice(const std::string& dir) {
  // HOME and the profile both lie in dir, so the run neither reads nor changes the user's own
  // settings. The path must be absolute and free of blanks and quotes. The text ends with
  // --convert-to, and the format is added for each run.
  std::string soffice = "HOME='" + dir + "' soffice --headless -env:UserInstallation=file://" + dir +
                        "/profile --convert-to ";
  // The steps are joined by &&, so a failed cd or first conversion gives the whole line a non-zero
  // status.
  return "cd '" + dir + "' && " + soffice + "xlsx --outdir out in/*.xlsx >/dev/null 2>&1 && " +
         soffice + "ods --outdir out in/*.xlsx >/dev/null 2>&1";
}

std::string Gnumeric(const std::string& dir) {
  // The two expansions cut the folder and the ending: in/edited.xlsx becomes edited, then
  // out/edited.xlsx and out/edited.ods. The exit 1 is needed because a loop otherwise returns the
  // status of its last command only, hiding an earlier failure.
  return "cd '" + dir + "' && for f in in/*.xlsx; do n=${f#in/}; n=${n%.xlsx}; for e in xlsx ods; do HOME='" +
         dir + "' ssconvert \"$f\" \"out/$n.$e\" >/dev/null 2>&1 || exit 1; done; done";
}

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Spreadsheet.
// Without it the parameter would be printed as raw bytes.
void PrintTo(const Spreadsheet& s, std::ostream* os) { *os << s.program; }

class Resaved : public testing::TestWithParam<Spreadsheet> {};

TEST_P(Resaved, UntouchedChangesNoByteAndAnEditLandsExactly) {
  // GTEST_SKIP returns from the function it stands in, so it has to be here and not in NeedOrSkip.
  if (!NeedOrSkip(GetParam().program)) GTEST_SKIP() << GetParam().program << " is not installed";
  GameTables g = Generated();
  GameDir dir;
  std::filesystem::create_directories(dir.dir() + "/in");
  std::filesystem::create_directories(dir.dir() + "/out");
  const std::string bytes = Exported(g);
  Save(dir.dir() + "/in/untouched.xlsx", bytes);
  ZipParts parts = UnzipParts(bytes);
  // Row 5 is player 4. The edit is made in the XML before the program sees it, so the program has
  // to carry over a number and an inline string it did not write itself.
  parts[kSheet] = WithCell(parts[kSheet], "O5", "<c r=\"O5\"><v>29.1</v></c>");
  parts[kSheet] = WithCell(parts[kSheet], "F5", "<c r=\"F5\" t=\"inlineStr\"><is><t>Renamed Player</t></is></c>");
  Save(dir.dir() + "/in/edited.xlsx", ZipOf(parts));
  // One call converts both files, since the command takes everything in the in folder; both must
  // be saved by now.
  ASSERT_EQ(std::system(GetParam().command(dir.dir()).c_str()), 0);

  PlayerRecord want = PlayerIn(g, 4);
  ASSERT_EQ(SetField(Column::BattingAverage, "29.1", want), "");
  ASSERT_EQ(SetField(Column::Name, "Renamed Player", want), "");
  GameTables expected = g;
  SetPlayerIn(expected, 4, want);
  for (const char* as : {".xlsx", ".ods"}) {
    // The loaded string is a temporary, but it lives until the end of this statement, so the
    // string_view that ApplyWorkbook takes stays valid.
    ImportResult same = ApplyWorkbook(Load(dir.dir() + "/out/untouched" + as), g);
    ASSERT_EQ(same.problems, std::vector<std::string>{}) << as;
    EXPECT_TRUE(SameTables(same.after, g)) << as;

    ImportResult edited = ApplyWorkbook(Load(dir.dir() + "/out/edited" + as), g);
    ASSERT_EQ(edited.problems, std::vector<std::string>{}) << as;
    EXPECT_TRUE(SameTables(edited.after, expected)) << as;
    // Two fields of one player were edited, so the count is 1.
    EXPECT_EQ(edited.players, 1) << as;
  }
}

INSTANTIATE_TEST_SUITE_P(Spreadsheets, Resaved,
                         testing::Values(Spreadsheet{"soffice", LibreOffice},
                                         Spreadsheet{"ssconvert", Gnumeric}),
                         [](const auto& info) {
                           // The std::string makes this a comparison of the text and not of two
                           // pointers. Names of test parameters may not hold blanks or
                           // punctuation.
                           return std::string(info.param.program == std::string("soffice")
                                                  ? "LibreOffice"
                                                  : "Gnumeric");
                         });

}  // namespace
