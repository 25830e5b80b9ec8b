// Shell settings the tools reach, for the game test program while the shell does not define them.
// Weak, so that the shell's own definitions win once they are linked.
__attribute__((weak)) char* g_pszMapDir = nullptr;
