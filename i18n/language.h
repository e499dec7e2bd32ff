// The language the programs speak: Spanish, the language of every source
// text, or English from the catalogue translations/ostrelo_en.ts. The window
// remembers the choice in its settings file; ostrelo-batch reads it there too.
#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <string_view>

namespace ostrelo {

enum class Language { Spanish, English };

// "es" or "en"; nothing for any other code.
std::optional<Language> LanguageFromCode(std::string_view code);
const char* CodeOf(Language language);

// The choice remembered in the settings; Spanish when there is none.
Language RememberedLanguage();
void RememberLanguage(Language language);

// Installs the program's catalogue and Qt's own texts (file dialogs, message
// box buttons) for `language` into the running application. Needs a
// QCoreApplication; call it once, before any text is made.
void InstallCatalogues(Language language);
// The language last installed; Spanish before any.
Language InstalledLanguage();
// How numbers are written in `language` (thousands separators and all).
QLocale LocaleOf(Language language);

// `text` of `context` in `language`, whatever language is installed.
QString TranslatedInto(Language language, const char* context, const char* text);

}  // namespace ostrelo
