/* Built into every program of the sanitizer build: options the sanitizer runtime takes before
 * ASAN_OPTIONS (which still overrides them key by key).
 *
 * intercept_tls_get_addr=0: the runtime guesses the extent of each module's dynamic thread-local
 * block from glibc's allocation layout. Every module carries its own base library and so its own
 * thread-local block; when such a block happens to start 16 bytes into a page the guess reads a
 * header that is not there, and the leak check at exit scans a wild range and dies. Correctly
 * guessed blocks are given an empty range anyway, so the leak check loses nothing. */
__attribute__((visibility("default"), used)) const char* __asan_default_options(void) {
  return "intercept_tls_get_addr=0";
}
