// The language of one ostrelo-batch run, and its texts. Spanish is the source
// of every text, as in the window; "--lang es|en" chooses, else the language
// remembered by the window, else Spanish.
#pragma once

#include <QCoreApplication>
#include <optional>
#include <string>

#include "i18n/language.h"

// The context of ostrelo-batch's texts in the catalogue.
class BatchText {
  Q_DECLARE_TR_FUNCTIONS(BatchText)
};

namespace ostrelo {

// The value of the last "--lang" on the command line, as given; nothing
// without one. The command-line parser checks it.
std::optional<std::string> LanguageAsked(int argc, const char* const* argv);

// Installs the run's catalogue: the one asked for, else the remembered one.
void SpeakRunLanguage(int argc, const char* const* argv);

// `text` with %1, %2, ... replaced by `arguments` in one pass (a file name
// holding "%2" stays as it is), as UTF-8.
template <typename... Arguments>
std::string Say(const QString& text, const Arguments&... arguments) {
  if constexpr (sizeof...(arguments) == 0) {
    return text.toStdString();
  } else {
    return text.arg(QString::fromStdString(arguments)...).toStdString();
  }
}

}  // namespace ostrelo
