// htslib, loaded when the first input is opened instead of at every start of the program:
// the library and the compression libraries it needs take longer to map than `draveth --help`
// takes to run. Standard library and the dynamic loader only.
#pragma once

#include <htslib/bgzf.h>
#include <htslib/hfile.h>
#include <htslib/hts_log.h>

namespace draveth {

// The htslib functions the input reader calls, by their htslib names.
struct HtslibFunctions {
  decltype(&::bgzf_check_EOF) bgzf_check_EOF;
  decltype(&::bgzf_close) bgzf_close;
  decltype(&::bgzf_compression) bgzf_compression;
  decltype(&::bgzf_hopen) bgzf_hopen;
  decltype(&::bgzf_index_build_init) bgzf_index_build_init;
  decltype(&::bgzf_index_dump) bgzf_index_dump;
  decltype(&::bgzf_index_load) bgzf_index_load;
  decltype(&::bgzf_mt) bgzf_mt;
  decltype(&::bgzf_read) bgzf_read;
  decltype(&::bgzf_useek) bgzf_useek;
  decltype(&::hclose_abruptly) hclose_abruptly;
  decltype(&::hdopen) hdopen;
  decltype(&::hpeek) hpeek;
  // What htslib's inline hread calls once the hFILE's buffer is used up (declared only
  // inside that inline function).
  ssize_t (*hread2)(hFILE* file, void* buffer, size_t nbytes, size_t nread);
  decltype(&::hts_set_log_level) hts_set_log_level;
};

// The functions of the htslib this program was built against (loaded once, by its soname,
// from the system's library path; never by a path from outside). Throws std::runtime_error
// naming the library when it or one of the functions is missing. Any thread.
const HtslibFunctions& Htslib();

// htslib's hread through the loaded library: up to `nbytes` bytes, fewer only at the end;
// negative on an error (errno says which).
ssize_t HtslibRead(hFILE* file, void* buffer, size_t nbytes);

}  // namespace draveth
