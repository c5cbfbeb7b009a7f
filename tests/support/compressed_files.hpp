// Writes test inputs as gzip (zlib) and BGZF (htslib) files. Header only; for tests that link
// ZLIB::ZLIB and htslib.
#pragma once

#include <htslib/bgzf.h>
#include <zlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace draveth::test_files {

inline void WriteGzip(const std::filesystem::path& path, const std::string& bytes) {
  gzFile file = gzopen(path.c_str(), "wb");
  if (file == nullptr ||
      gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())) !=
          static_cast<int>(bytes.size()) ||
      gzclose(file) != Z_OK) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

inline void WriteBgzf(const std::filesystem::path& path, const std::string& bytes) {
  BGZF* file = bgzf_open(path.c_str(), "w");
  if (file == nullptr ||
      bgzf_write(file, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      bgzf_close(file) != 0) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace draveth::test_files
