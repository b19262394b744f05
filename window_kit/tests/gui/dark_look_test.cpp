// The shared dark look on real widgets: the palette, the text sizes a window gives, and the
// borders that make unticked indicators stand out from the panel.
#include <limits>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "varnel_testing/contrast.hpp"
#include "window_kit/dark_look.hpp"

using window_kit::TextStyle;

class DarkLookTest : public QObject {
    Q_OBJECT

  private Q_SLOTS:
    // Every size is different, so each check shows which field reached which font.
    void theGivenSizesAndTheDarkPanel() {
        const window_kit::TextSizes sizes{18.0f, 15.0f, 24.0f, 12.0f, 9.0f};
        // The look is installed on the one application object, so it stays in force for the slots
        // that run after this one.
        window_kit::apply_dark_look(*qApp, sizes);

        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(13, 31, 31));
        QCOMPARE(QApplication::font().pixelSize(), 18);
        // The class font for tool tips is read back by class name, without any tool tip being
        // made.
        QCOMPARE(QApplication::font("QToolTip").pixelSize(), 9);
        // Class fonts reach a widget when it is polished, as it is before it is first shown.
        QPushButton button("Run");
        QComboBox list;
        button.ensurePolished();
        list.ensurePolished();
        QCOMPARE(button.font().pixelSize(), 15);
        QCOMPARE(list.font().pixelSize(), 15);
        QCOMPARE(window_kit::text_style(TextStyle::heading, sizes).pixelSize(), 24);
        const QFont mono = window_kit::text_style(TextStyle::monospace, sizes);
        QCOMPARE(mono.pixelSize(), 12);
        QCOMPARE(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }

    void sizesAreRoundedAndThoseThatCannotBeDrawnKeepTheFamilysOwn() {
        // The default font's own pixel size is the value expected wherever a size cannot be drawn.
        const int own = QFont().pixelSize();
        const struct {
            float size;
            int pixels;
        } cases[] = {
            {14.5f, 15},
            {13.4f, 13},
            {1.0f, 1},
            {0.9f, own},
            {0.0f, own},
            {-12.0f, own},
            {std::numeric_limits<float>::quiet_NaN(), own},
            {std::numeric_limits<float>::infinity(), own},
        };
        for (const auto& [size, pixels] : cases) {
            // Only the heading size varies; it is the one that is read back.
            const window_kit::TextSizes sizes{14.0f, 14.0f, size, 13.0f, 11.0f};
            QCOMPARE(window_kit::text_style(TextStyle::heading, sizes).pixelSize(), pixels);
        }
    }

    void untickedIndicatorsStandOutFromThePanel() {
        window_kit::apply_dark_look(*qApp, {14.0f, 14.0f, 20.0f, 13.0f, 11.0f});
        // The panel owns both indicators through its layout and deletes them when it goes out of
        // scope.
        QWidget panel;
        auto* box = new QCheckBox("Log input");
        auto* radio = new QRadioButton("Duality");
        auto* row = new QHBoxLayout(&panel);
        row->addWidget(box);
        row->addWidget(radio);
        panel.show();
        // Waiting for exposure makes sure the indicators have been painted before their contrast
        // is measured.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        const QString faults[] = {
            varnel_testing::unticked_contrast_fault(*box, window_kit::panel_fill),
            varnel_testing::unticked_contrast_fault(*radio, window_kit::panel_fill)};
        // An empty fault text means the indicator stands out; otherwise the text becomes the
        // failure message.
        for (const QString& fault : faults) QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

// The generated main builds the application object that qApp points to in every slot.
QTEST_MAIN(DarkLookTest)
#include "dark_look_test.moc"
