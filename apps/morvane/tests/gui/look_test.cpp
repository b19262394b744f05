// The look the window starts with: the configured text sizes, the dark panel fill.
#include <QApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <QtTest>

#include "morvane/gui/look.hpp"

class LookTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    void configuredSizesAndTheDarkPanel() {
        morvane::FontConfig fonts;
        fonts.body = 18.0f;
        fonts.button = 15.0f;
        fonts.heading = 24.0f;
        fonts.monospace = 12.0f;
        fonts.small = 9.0f;
        morvane::apply_look(*qApp, fonts);

        QCOMPARE(QApplication::font().pixelSize(), 18);
        QPushButton button("Run");
        // Class fonts reach a widget when it is polished, as it is before it is first shown.
        button.ensurePolished();
        QCOMPARE(button.font().pixelSize(), 15);
        QCOMPARE(morvane::text_style(morvane::TextStyle::heading, fonts).pixelSize(), 24);
        QCOMPARE(morvane::text_style(morvane::TextStyle::small, fonts).pixelSize(), 9);
        const QFont mono = morvane::text_style(morvane::TextStyle::monospace, fonts);
        QCOMPARE(mono.pixelSize(), 12);
        QCOMPARE(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(13, 31, 31));
    }
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
