// What the file system here does, found by trying instead of guessed from
// the system: read-only permissions do not bind root, a read-only directory
// on Windows still takes new files, and Windows file names (wine's too)
// ignore case.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

// True when a file made read-only in `dir` refuses to be opened for writing.
inline bool ReadOnlyFileBinds(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path probe = fs::path(dir) / "readonly-probe";
  if (std::FILE* f = std::fopen(probe.string().c_str(), "wb")) std::fclose(f);
  std::error_code ec;
  fs::permissions(probe, fs::perms::owner_read, ec);
  std::FILE* f = std::fopen(probe.string().c_str(), "r+b");
  if (f) std::fclose(f);
  fs::permissions(probe, fs::perms::owner_all, ec);
  fs::remove(probe, ec);
  return f == nullptr;
}

// True when a directory made read-only in `dir` refuses new files.
inline bool ReadOnlyDirectoryBinds(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path sub = fs::path(dir) / "readonly-probe.d";
  std::error_code ec;
  fs::create_directory(sub, ec);
  fs::permissions(sub, fs::perms::owner_write, fs::perm_options::remove, ec);
  std::FILE* f = std::fopen((sub / "x").string().c_str(), "wb");
  if (f) std::fclose(f);
  fs::permissions(sub, fs::perms::owner_all, ec);
  fs::remove_all(sub, ec);
  return f == nullptr;
}

// True when two names that differ only in case are two files in `dir`.
inline bool NamesHaveCase(const std::string& dir) {
  namespace fs = std::filesystem;
  fs::path lower = fs::path(dir) / "case-probe", upper = fs::path(dir) / "CASE-PROBE";
  if (std::FILE* f = std::fopen(lower.string().c_str(), "wb")) std::fclose(f);
  std::error_code ec;
  bool two = !fs::exists(upper, ec);
  fs::remove(lower, ec);
  return two;
}
