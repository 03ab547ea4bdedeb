// Pooled images: reused only once nobody else holds them; a failed
// allocation gives no image rather than one to write through.
#include "datapath/FrameImageBuilder.h"
#include "datapath/ImagePool.h"

#include <QTest>

#include <cmath>

class tst_ImagePool : public QObject
{
    Q_OBJECT
private slots:
    void reusesOnlyWhatNobodyHolds();
    void failedAllocationGivesNoImage();
    void fanCropStaysWithinTheImage_data();
    void fanCropStaysWithinTheImage();
};

void tst_ImagePool::reusesOnlyWhatNobodyHolds()
{
    ImagePool pool(3);
    const QSize size(64, 32);
    ImagePool::Slot *first = pool.acquire(size, QImage::Format_Indexed8);
    QVERIFY(first);
    const QImage held = first->image; // somebody keeps the first picture
    const uchar *heldBits = held.constBits();
    for (int i = 0; i < 10; ++i) {
        ImagePool::Slot *slot = pool.acquire(size, QImage::Format_Indexed8);
        QVERIFY(slot);
        QVERIFY(slot->image.constBits() != heldBits);
    }
    // One slot held elsewhere, the others reused over and over.
    QCOMPARE(pool.allocations(), 2);
    // Another size replaces a free slot instead of growing the pool.
    QVERIFY(pool.acquire(QSize(10, 10), QImage::Format_Indexed8));
    QCOMPARE(pool.allocations(), 3);
    QCOMPARE(held.constBits(), heldBits);
}

void tst_ImagePool::failedAllocationGivesNoImage()
{
    ImagePool pool;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^图像内存分配失败："));
    QCOMPARE(pool.acquire(QSize(200000, 200000), QImage::Format_ARGB32), nullptr);
    QCOMPARE(pool.allocations(), 0);
}

void tst_ImagePool::fanCropStaysWithinTheImage_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<double>("aperture");
    QTest::addColumn<float>("radius");
    QTest::addColumn<QRect>("crop");
    // 120 degrees at radius 486.4: a chord of 842.5 pixels, centred.
    QTest::newRow("sector of a beam frame") << QSize(968, 486) << 120.0 << 486.4f
                                            << QRect(62, 0, 842, 486);
    // 180 degrees: the chord (972.8) is wider than the image; no columns
    // outside the image (black inside the fan) are added.
    QTest::newRow("180 degrees") << QSize(968, 486) << 180.0 << 486.4f << QRect(0, 0, 968, 486);
    QTest::newRow("decoded image narrower than its fan") << QSize(512, 400) << 120.0 << 400.0f
                                                         << QRect(0, 0, 512, 400);
    QTest::newRow("full circle: the whole image") << QSize(300, 300) << 360.0 << 150.0f
                                                  << QRect(0, 0, 300, 300);
}

void tst_ImagePool::fanCropStaysWithinTheImage()
{
    QFETCH(QSize, image);
    QFETCH(double, aperture);
    QFETCH(float, radius);
    QFETCH(QRect, crop);
    QCOMPARE(FrameImageBuilder::fanCropRect(image, aperture, radius), crop);
}

QTEST_APPLESS_MAIN(tst_ImagePool)
#include "tst_ImagePool.moc"
