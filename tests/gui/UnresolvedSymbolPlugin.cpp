// A plug-in library that needs a symbol nobody defines: opening it must fail cleanly.
extern "C" int zavoraTestSymbolDefinedNowhere();

namespace {
const int value = zavoraTestSymbolDefinedNowhere();
}

extern "C" int zavoraTestUnresolvedValue() { return value; }
