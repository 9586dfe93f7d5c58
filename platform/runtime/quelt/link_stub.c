/* Linked as libc.so and libm.so of the simulator's program folder: plc.dll
 * names libc.so.6 and libm.so.6 as what it needs without the linker reading
 * the C library's thousands of symbols on every build. The loader binds the
 * program's calls to the real libraries when the simulator loads it. */
typedef int quelt_link_stub;
