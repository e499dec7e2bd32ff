/*
 * Scans the raw arguments for the last --lang and installs its catalogue, so that the parser's own
 * messages already come out in that language.
 */
#include "cli/batch_language.h"

#include <string_view>

namespace ostrelo {

std::optional<std::string> LanguageAsked(int argc, const char* const* argv) {
  std::optional<std::string> asked;
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--lang") asked = argv[++i];
  }
  return asked;
}

void SpeakRunLanguage(int argc, const char* const* argv) {
  const std::optional<std::string> asked = LanguageAsked(argc, argv);
  // A code LanguageFromCode does not know falls back to the remembered language; the parser
  // rejects it.
  const std::optional<Language> language = asked ? LanguageFromCode(*asked) : std::nullopt;
  InstallCatalogues(language.value_or(RememberedLanguage()));
}

}  // namespace ostrelo
