/*
 * Recognises Pajek text by its opening section keyword and passes the bytes to importWithIgraph,
 * tagged as GraphFormat::PAJEK. The class overrides no write method, in line with the capabilities
 * it declares.
 */
#include "host/core/formats/PajekFormat.h"

#include "host/core/IgraphImport.h"
#include "host/core/internal/ContentSniffing.h"

namespace zvr {

namespace {

class PajekFormat : public GraphFormatModule {
public:
  const GraphFormatDescription& description() const override {
    using C = GraphFormatCapabilities;
    static const GraphFormatDescription d{"Pajek",
                                          {"net", "paj"},
                                          "Pajek networks (with networkx's attributes), read by our own reader (read only)",
                                          C(C::READ | C::POSITIONS | C::DIRECTION),
                                          GraphFormat::PAJEK};
    return d;
  }

  int detect(const std::string& head, const std::string&) const override {
    // The cheap test on one character turns down other formats before a word is extracted.
    if (internal::firstCharacter(head) != '*') return 0;
    const std::string word = internal::firstWord(head);
    // A star alone is not enough: the whole first word has to equal one of these lower-case
    // keywords, so "*vertices" scores 100 and "*foo" scores 0.
    return word == "*vertices" || word == "*network" || word == "*arcs" || word == "*edges" || word == "*arcslist" ||
                   word == "*edgeslist" || word == "*matrix"
               ? 100
               : 0;
  }

  Graph* read(const std::string& bytes, const std::string& sourceName, const GraphReadOptions&, std::string& error,
              GraphFileInfo& info) const override {
    return importWithIgraph(GraphFormat::PAJEK, bytes, sourceName, error, info);
  }
};

} // namespace

const GraphFormatModule& pajekFormat() {
  static const PajekFormat module;
  return module;
}

} // namespace zvr
