/*
 * Tests the log list's pieces: MaskedBitmapImage turning BMP bytes into an image with magenta made
 * transparent, the built-in icons from LoadLogIcons, and LogListView's rows, icons, text columns,
 * clearing and single selection. BmpBytes and SolidIcon build their inputs in memory, so no file
 * is read.
 */
#include "gui/log/LogIcons.h"
#include "gui/log/LogListView.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <string>

namespace {

constexpr QRgb kMagenta = qRgb(255, 0, 255);

// Encodes the image as BMP in memory; a failed save gives an empty string, which MaskedBitmapImage
// turns into a null image.
std::string BmpBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP"))
        return {};
    return bytes.toStdString();
}

QIcon SolidIcon(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

}  // namespace

class LogListTest : public QObject
{
    Q_OBJECT

private slots:
    void magentaBecomesTransparent_data();
    void magentaBecomesTransparent();
    void bytesThatAreNoBitmapGiveNoImage();
    void builtInLogIconsAreSixteenPixels();
    void rowsTakeTheIconOfTheirIndex_data();
    void rowsTakeTheIconOfTheirIndex();
    void rowsAreAppendedAndCleared();
    void singleRowSelection();
};

void LogListTest::magentaBecomesTransparent_data()
{
    QTest::addColumn<int>("format");
    // Each row converts the same picture to another pixel format before encoding, so the BMP is
    // written at a different bit depth.
    QTest::newRow("24-bit") << static_cast<int>(QImage::Format_RGB888);
    QTest::newRow("32-bit") << static_cast<int>(QImage::Format_RGB32);
    QTest::newRow("8-bit palette") << static_cast<int>(QImage::Format_Indexed8);
}

void LogListTest::magentaBecomesTransparent()
{
    QFETCH(int, format);
    // A 16 x 16 bitmap: a magenta background around a yellow square, with
    // one near-magenta pixel that must stay opaque.
    QImage source(16, 16, QImage::Format_RGB32);
    source.fill(kMagenta);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            source.setPixel(x, y, qRgb(255, 255, 0));
    // This pixel differs from magenta by one in red, so it shows that only an exact magenta match
    // is made transparent.
    source.setPixel(0, 15, qRgb(254, 0, 255));
    source = source.convertToFormat(static_cast<QImage::Format>(format));

    const QImage image = MaskedBitmapImage(BmpBytes(source));
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), QSize(16, 16));
    // (0, 0) and (15, 3) lie in the magenta border, while (6, 6) is inside the yellow square,
    // which spans 4 to 11 on both axes.
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(15, 3)), 0);
    QCOMPARE(image.pixel(6, 6), qRgba(255, 255, 0, 255));
    QCOMPARE(image.pixel(0, 15), qRgba(254, 0, 255, 255));
}

void LogListTest::bytesThatAreNoBitmapGiveNoImage()
{
    QVERIFY(MaskedBitmapImage("").isNull());
    // Bytes that start with BMP's "BM" but hold no bitmap, and a PNG signature, must give a null
    // image just as empty input does.
    QVERIFY(MaskedBitmapImage("BM this is not a bitmap").isNull());
    QVERIFY(MaskedBitmapImage("\x89PNG\r\n\x1a\n").isNull());
}

void LogListTest::builtInLogIconsAreSixteenPixels()
{
    const std::array<QIcon, 4> icons = LoadLogIcons();
    for (const QIcon& icon : icons) {
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    }
    // Four different pictures, not one repeated.
    const QImage information = icons[0].pixmap(16, 16).toImage();
    for (std::size_t i = 1; i < icons.size(); ++i)
        QVERIFY(icons[i].pixmap(16, 16).toImage() != information);
}

void LogListTest::rowsTakeTheIconOfTheirIndex_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("hasIcon");
    QTest::newRow("information") << 0 << true;
    QTest::newRow("warning") << 1 << true;
    QTest::newRow("error") << 2 << true;
    QTest::newRow("question") << 3 << true;
    // Indexes outside 0 to 3, such as 4 and -1, leave the row without an icon rather than failing.
    QTest::newRow("past the list") << 4 << false;
    QTest::newRow("negative") << -1 << false;
}

void LogListTest::rowsTakeTheIconOfTheirIndex()
{
    QFETCH(int, icon);
    QFETCH(bool, hasIcon);
    LogListView list;
    // Four different solid colours, so the cache key shows exactly which icon a row took.
    const std::array<QIcon, 4> icons = {
        SolidIcon(Qt::cyan),
        SolidIcon(Qt::red),
        SolidIcon(Qt::darkRed),
        SolidIcon(Qt::green),
    };
    list.SetIcons(icons);
    const int row = list.AppendRow(QStringLiteral("001"), icon);
    QCOMPARE(row, 0);
    const QIcon shown = list.topLevelItem(row)->icon(0);
    QCOMPARE(shown.isNull(), !hasIcon);
    if (hasIcon)
        QCOMPARE(shown.cacheKey(), icons[static_cast<std::size_t>(icon)].cacheKey());
}

void LogListTest::rowsAreAppendedAndCleared()
{
    LogListView list;
    list.setHeaderLabels({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    for (int i = 0; i < 5; ++i) {
        // arg(i, 3, 10, '0') pads to three digits, so i = 3 gives "003".
        const int row = list.AppendRow(QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), 0);
        QCOMPARE(row, i);
        list.SetItemText(row, 9, QStringLiteral("last %1").arg(i));
    }
    QCOMPARE(list.GetItemCount(), 5);
    QCOMPARE(list.GetItemText(3, 0), QStringLiteral("003"));
    QCOMPARE(list.GetItemText(3, 9), QStringLiteral("last 3"));
    // Row 7 is past the five rows and reads as an empty string.
    QCOMPARE(list.GetItemText(7, 0), QString());

    list.DeleteAllItems();
    QCOMPARE(list.GetItemCount(), 0);
    // The columns stay for the next run.
    QCOMPARE(list.columnCount(), 10);
    QCOMPARE(list.headerItem()->text(9), QStringLiteral("j"));
}

void LogListTest::singleRowSelection()
{
    LogListView list;
    for (int i = 0; i < 4; ++i)
        list.AppendRow(QString::number(i), 0);
    // -1 means no row is selected.
    QCOMPARE(list.GetSelectedRow(), -1);
    list.SelectRow(1);
    QCOMPARE(list.GetSelectedRow(), 1);
    list.SelectRow(3);
    QCOMPARE(list.GetSelectedRow(), 3);
    // Selecting row 3 replaces row 1, so only one item stays selected.
    QCOMPARE(list.selectedItems().size(), 1);
    // The selection keeps its colour while the list has no focus.
    QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::Highlight),
             list.palette().color(QPalette::Active, QPalette::Highlight));
}

QTEST_MAIN(LogListTest)
#include "LogListTest.moc"
