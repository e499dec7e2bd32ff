// Language choice and catalogues. The program's catalogue is compiled into
// the programs (":/i18n/ostrelo_en.qm"), so an installed or uninstalled build
// speaks the same; Qt's own catalogues come from the system's Qt.
#include "i18n/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QSettings>
#include <QTranslator>
#include <memory>

namespace ostrelo {
namespace {

// Where the window keeps its settings: the organisation and the application
// are both "Ostrelo" (~/.config/Ostrelo/Ostrelo.conf).
const QString kSettingsName = QStringLiteral("Ostrelo");
const QString kLanguageKey = QStringLiteral("language");

QSettings OstreloSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, kSettingsName, kSettingsName);
}

// The program's own catalogue; Spanish, the source language, has none.
std::unique_ptr<QTranslator> ProgramCatalogue(Language language) {
  if (language == Language::Spanish) return nullptr;
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(QStringLiteral(":/i18n/ostrelo_%1.qm").arg(QLatin1String(CodeOf(language))))) {
    return nullptr;
  }
  return catalogue;
}

std::unique_ptr<QTranslator> QtCatalogue(Language language) {
  auto catalogue = std::make_unique<QTranslator>();
  if (!catalogue->load(QStringLiteral("qtbase_%1").arg(QLatin1String(CodeOf(language))),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return nullptr;
  }
  return catalogue;
}

}  // namespace

std::optional<Language> LanguageFromCode(std::string_view code) {
  if (code == "es") return Language::Spanish;
  if (code == "en") return Language::English;
  return std::nullopt;
}

const char* CodeOf(Language language) { return language == Language::English ? "en" : "es"; }

Language RememberedLanguage() {
  const QString code = OstreloSettings().value(kLanguageKey).toString();
  return LanguageFromCode(code.toStdString()).value_or(Language::Spanish);
}

void RememberLanguage(Language language) {
  OstreloSettings().setValue(kLanguageKey, QString::fromLatin1(CodeOf(language)));
}

namespace {
Language g_installed = Language::Spanish;
}  // namespace

Language InstalledLanguage() { return g_installed; }

QLocale LocaleOf(Language language) {
  return language == Language::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                       : QLocale(QLocale::Spanish, QLocale::Spain);
}

void InstallCatalogues(Language language) {
  g_installed = language;
  // Numbers written anywhere (the comparison's figures) in the language's way.
  QLocale::setDefault(LocaleOf(language));
  // Kept for the rest of the process: the application holds only pointers.
  static std::unique_ptr<QTranslator> program;
  static std::unique_ptr<QTranslator> qt;
  for (std::unique_ptr<QTranslator>* installed : {&program, &qt}) {
    if (*installed) QCoreApplication::removeTranslator(installed->get());
  }
  program = ProgramCatalogue(language);
  qt = QtCatalogue(language);
  for (std::unique_ptr<QTranslator>* installed : {&program, &qt}) {
    if (*installed) QCoreApplication::installTranslator(installed->get());
  }
}

QString TranslatedInto(Language language, const char* context, const char* text) {
  const std::unique_ptr<QTranslator> catalogue = ProgramCatalogue(language);
  const QString translated = catalogue ? catalogue->translate(context, text) : QString();
  return translated.isEmpty() ? QString::fromUtf8(text) : translated;
}

}  // namespace ostrelo
