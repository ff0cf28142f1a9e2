// Page labels: /TITLE, /HEADER and /FOOTER options taken apart as the option
// parser does, prepared, then formatted for pages at several widths.
//
// Input: the page width, the column width and the page number (two bytes
// each), then the option text.
#include <cstdint>
#include <string>

#include "compose/labels.h"
#include "fuzz/fuzz_support.h"
#include "options/command_text.h"
#include "options/label_options.h"
#include "util/display_text.h"
#include "util/text_helpers.h"
#include "util/tokenizer.h"

using namespace folioset;

namespace {

bool startsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::string(prefix).size(), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::enterPrivateDir();
  static bool made = false;
  if (!made) {
    fuzz::writeFile("IN.TXT", "text\r\n");  // ^A and ^I show its stamp
    made = true;
  }
  fuzz::Input in(data, size);
  fuzz::FuzzRun r;
  Run& run = r.run;
  run.settings.inputName = "IN.TXT";
  run.geometry.pageWidth = in.u16() % 2048 - 8;
  run.geometry.columnWidth = in.u16() % 512 - 8;
  run.counters.pageNumber = static_cast<int16_t>(in.u16());

  TokenList tokens(40);
  tokenize(rewriteQuotedValues(in.rest()), " ", tokens);
  bool accepted = true;
  for (int i = 1; i <= 40 && accepted; ++i) {
    const std::string u = upperCase(tokens.at(i));
    if (startsWith(u, "/TITLE")) {
      accepted = !parseLabelOption(run, u, i, tokens, kTitle, 'C', 7).stopped();
    } else if (startsWith(u, "/HEADER")) {
      accepted = !parseLabelOption(run, u, i, tokens, kHeader, 'L', 8).stopped();
    } else if (startsWith(u, "/FOOTER")) {
      accepted = !parseLabelOption(run, u, i, tokens, kFooter, 'C', 8).stopped();
    }
  }
  if (!accepted) return 0;

  prepareLabels(run);
  const LabelTable& labels = run.labels;
  for (int kind = kTitle; kind <= kFooter; ++kind) {
    FUZZ_CHECK(labels.lineCount[kind] >= 0 && labels.lineCount[kind] <= 7);
    for (int i = 0; i < labels.lineCount[kind]; ++i) {
      for (int width : {run.geometry.pageWidth, run.geometry.columnWidth, 0, 1, 80}) {
        const std::string line = formatLabelLine(run, labels.lines[kind][i], kind, width);
        // Cut in display columns: a line of other scripts may take more
        // bytes than columns, never more columns than the width.
        FUZZ_CHECK(displayWidth(line) <= (width < 0 ? 0 : width));
        FUZZ_CHECK(line.empty() || line.back() != ' ');
      }
    }
  }
  reportLabelOverflows(run);
  return 0;
}
