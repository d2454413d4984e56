// What the leak checker of sanitizer builds is told not to report: caches
// that libraries the platform brings in keep for the life of the process and
// never free.  One definition for the whole program (the checker reads one).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  return
      // Fontconfig, pango, cairo and their GLib base (the canvas's text):
      // the font caches.
      "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\n"
      "leak:libcairo.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libharfbuzz.so\n"
      // The office's component runtime (the word processor service): its
      // type descriptions.
      "leak:libuno_cppu.so\nleak:libuno_sal.so\nleak:libuno_cppuhelpergcc3.so\n";
}
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
