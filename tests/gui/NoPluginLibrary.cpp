// A shared library that loads fine but registers no plug-in.
extern "C" int zavoraTestNoPluginHere() { return 42; }
