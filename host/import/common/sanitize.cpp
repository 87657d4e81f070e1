// Built only with the sanitizers: the geometry kernel keeps some of its
// static tables to the end of the process, which the leak checker would
// report as leaks of every run. Leaks in the converter's own code are
// still reported.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libTKernel.so\n"
         "leak:libTKXSBase.so\n"
         "leak:libTKSTEP\n"
         "leak:libTKIGES.so\n"
         "leak:libTKBRep.so\n"
         "leak:libTKMesh.so\n"
         "leak:libTKShHealing.so\n";
}

// Standard error is the converter's channel for its one-line messages.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
