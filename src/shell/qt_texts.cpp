/*
 * Makes Czech the default locale and installs Qt's own Czech texts, telling whether that worked.
 */
#include "shell/qt_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace talvoran::shell {

bool speak_czech(QCoreApplication& application) {
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    QLocale::setDefault(czech);
    // Lives as long as the application that uses it.
    auto* texts = new QTranslator(&application);
    if (!texts->load(czech, QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The default locale stays Czech even so; only the texts are missing.
        delete texts;
        return false;
    }
    return QCoreApplication::installTranslator(texts);
}

}  // namespace talvoran::shell
