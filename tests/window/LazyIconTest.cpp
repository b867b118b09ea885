// The icon made on first use: nothing is made until a picture or a size is
// asked of it, then once for every copy.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "window/LazyIcon.h"

namespace {

QIcon TwoSizes() {
    QIcon icon;
    for (const auto& [size, colour] : {std::pair{16, Qt::red}, std::pair{32, Qt::blue}}) {
        QPixmap picture(size, size);
        picture.fill(colour);
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

TEST(LazyIconTest, IsMadeOnceWhenFirstAskedForAPictureOrItsSizes) {
    int made = 0;
    const QIcon icon = LazyIcon([&made] {
        ++made;
        return TwoSizes();
    });
    QWidget window;
    window.setWindowIcon(icon);
    const QIcon copy = window.windowIcon();
    EXPECT_FALSE(icon.isNull());
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 0);

    EXPECT_EQ(copy.availableSizes(), TwoSizes().availableSizes());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(icon.pixmap(16).toImage(), TwoSizes().pixmap(16).toImage());
    EXPECT_EQ(icon.pixmap(32).toImage().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(32, 32));
    EXPECT_EQ(made, 1);
}
