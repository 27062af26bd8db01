// Workbooks taken apart and made by hand, for the workbook's tests and its
// fuzz target: the parts of a zip archive in and out of memory (libzip),
// and the smallest workbook around a sheet. Header only: only the builds
// with workbooks include it.
#pragma once

#include <zip.h>

#include <map>
#include <string>
#include <string_view>

// The archive's parts by name.
using ZipParts = std::map<std::string, std::string>;

inline ZipParts UnzipParts(std::string_view bytes) {
  ZipParts parts;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  zip_error_fini(&error);
  if (!z) {
    if (source) zip_source_free(source);
    return parts;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
    if (!f) continue;
    std::string data;
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) data.append(buf, size_t(n));
    zip_fclose(f);
    parts[zip_get_name(z, zip_uint64_t(i), 0)] = data;
  }
  zip_discard(z);
  return parts;
}

// The parts as an archive, deflated or stored; empty on failure.
inline std::string ZipOf(const ZipParts& parts, bool deflate = true) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_error_fini(&error);
  if (!out) return {};
  zip_source_keep(out);
  zip_t* z = zip_open_from_source(out, ZIP_TRUNCATE, nullptr);
  if (!z) {
    zip_source_free(out);
    return {};
  }
  for (const auto& [name, data] : parts) {
    zip_source_t* s = zip_source_buffer(z, data.data(), data.size(), 0);
    zip_int64_t i = s ? zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (i >= 0) zip_set_file_compression(z, zip_uint64_t(i), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
  }
  std::string bytes;
  if (zip_close(z) == 0 && zip_source_open(out) == 0) {
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_source_read(out, buf, sizeof buf)) > 0) bytes.append(buf, size_t(n));
    zip_source_close(out);
  } else {
    zip_discard(z);
  }
  zip_source_free(out);
  return bytes;
}

// The smallest workbook the reader takes: one sheet (the XML of its
// <sheetData> content), and shared strings when given (their <si> items).
inline ZipParts WorkbookAround(const std::string& sheet_data, const std::string& shared = "") {
  const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  ZipParts parts;
  parts["_rels/.rels"] = "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                         "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  parts["xl/workbook.xml"] = "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                             rel + "\"><sheets><sheet name=\"players\" sheetId=\"1\" r:id=\"rId1\"/>"
                             "</sheets></workbook>";
  parts["xl/_rels/workbook.xml.rels"] =
      "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" +
      rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" +
      (shared.empty() ? "" : "<Relationship Id=\"rId2\" Type=\"" + rel +
                                 "/sharedStrings\" Target=\"sharedStrings.xml\"/>") +
      "</Relationships>";
  parts["xl/worksheets/sheet1.xml"] = "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
                                      "\"><sheetData>" + sheet_data + "</sheetData></worksheet>";
  if (!shared.empty())
    parts["xl/sharedStrings.xml"] = "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + shared + "</sst>";
  return parts;
}

// The smallest .ods spreadsheet around a table's rows (<table:table-row>
// elements, with the prefixes table:, office: and text:).
inline ZipParts SpreadsheetAround(const std::string& rows) {
  ZipParts parts;
  parts["mimetype"] = "application/vnd.oasis.opendocument.spreadsheet";
  parts["content.xml"] =
      "<?xml version=\"1.0\"?><office:document-content"
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
      "<office:spreadsheet><table:table table:name=\"players\">" + rows +
      "</table:table><table:table table:name=\"other\"><table:table-row><table:table-cell"
      " office:value-type=\"string\"><text:p>not read</text:p></table:table-cell></table:table-row>"
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  return parts;
}
