/*
 * Loads htslib at run time and hands its functions out as a table of pointers. The first call of
 * Htslib opens the library, looks up each entry by name and turns off htslib's logging; later
 * calls return the same table. HtslibRead serves bytes from the hFILE's own buffer before it calls
 * into the library.
 */
#include "text/htslib_loader.hpp"

#include <dlfcn.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace draveth {

namespace {

template <typename Function>
void Resolve(void* library, const char* name, Function& function) {
  // dlsym returns an untyped address, so nothing checks the signature: the name must match the
  // field passed with it.
  function = reinterpret_cast<Function>(dlsym(library, name));
  if (function == nullptr) {
    throw std::runtime_error(std::string("the installed htslib (") + DRAVETH_HTSLIB_SONAME +
                             ") lacks " + name);
  }
}

HtslibFunctions Load() {
  // RTLD_NOW makes unresolved symbols fail here, not at some later call.
  void* library = dlopen(DRAVETH_HTSLIB_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* reason = dlerror();
    throw std::runtime_error(std::string("cannot load htslib: ") +
                             (reason != nullptr ? reason : DRAVETH_HTSLIB_SONAME));
  }
  // Kept loaded for the life of the program.
  HtslibFunctions f{};
  Resolve(library, "bgzf_check_EOF", f.bgzf_check_EOF);
  Resolve(library, "bgzf_close", f.bgzf_close);
  Resolve(library, "bgzf_compression", f.bgzf_compression);
  Resolve(library, "bgzf_hopen", f.bgzf_hopen);
  Resolve(library, "bgzf_index_build_init", f.bgzf_index_build_init);
  Resolve(library, "bgzf_index_dump", f.bgzf_index_dump);
  Resolve(library, "bgzf_index_load", f.bgzf_index_load);
  Resolve(library, "bgzf_mt", f.bgzf_mt);
  Resolve(library, "bgzf_read", f.bgzf_read);
  Resolve(library, "bgzf_useek", f.bgzf_useek);
  Resolve(library, "hclose_abruptly", f.hclose_abruptly);
  Resolve(library, "hdopen", f.hdopen);
  Resolve(library, "hpeek", f.hpeek);
  Resolve(library, "hread2", f.hread2);
  Resolve(library, "hts_set_log_level", f.hts_set_log_level);
  // htslib reports its errors on standard error by itself; ours name the file instead.
  f.hts_set_log_level(HTS_LOG_OFF);
  return f;
}

}  // namespace

const HtslibFunctions& Htslib() {
  // Initialisation of a local static is thread-safe; if Load throws, the next call tries again.
  static const HtslibFunctions functions = Load();
  return functions;
}

ssize_t HtslibRead(hFILE* file, void* buffer, size_t nbytes) {
  // The header's inline hread: what the hFILE holds first, then the library for the rest.
  const auto held = static_cast<size_t>(file->end - file->begin);
  const size_t n = held < nbytes ? held : nbytes;
  std::memcpy(buffer, file->begin, n);
  file->begin += n;
  if (n == nbytes || file->mobile == 0) return static_cast<ssize_t>(n);
  // The last argument counts bytes already copied: with 10 held and 25 wanted, hread2 gets 25 and
  // 10.
  return Htslib().hread2(file, buffer, nbytes, n);
}

}  // namespace draveth
