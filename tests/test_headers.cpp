// Compiles GoogleTest's header once for the test programs, which take it from here.
