/*
 * Translates keyed strings, and installs the translation that a folder ships for the system's
 * language.
 */
#include "platform/Localization.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace Localization {

QString lookup(const QString &key, const QString &defaultText, const QString &language)
{
    Q_UNUSED(language); // only the system's language is loaded
    const QByteArray source = key.toUtf8();
    const QString translated = QCoreApplication::translate("Quorvantile", source.constData());
    // translate hands back the source text itself when it knows no translation, so that case, like
    // an empty result, falls back to defaultText.
    if (translated.isEmpty() || translated == key)
        return defaultText;
    return translated;
}

bool loadTranslations(const QString &folderPath)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Tries names such as quorvantile_de_DE, then quorvantile_de, for each UI language of the
    // system locale.
    if (!translator->load(QLocale(), QStringLiteral("quorvantile"), QStringLiteral("_"), QDir(folderPath).absolutePath())) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace Localization
