/*
 * Puts off making an icon until something needs its contents. The engine passes requests for
 * pictures and sizes to Get(), which runs the maker the first time and keeps the result. Clones
 * point to the same record, so whichever copy is asked first makes the icon for all of them.
 */
#include "window/LazyIcon.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPaintDevice>
#include <QPainter>
#include <memory>
#include <optional>

namespace {

struct TMadeIcon {
    std::function<QIcon()> Make;
    std::optional<QIcon> Icon;

    // If Make throws, Icon stays unset and the next request tries again.
    const QIcon& Get() {
        if (!Icon) Icon = Make();
        return *Icon;
    }
};

class TLazyIconEngine : public QIconEngine {
public:
    explicit TLazyIconEngine(std::shared_ptr<TMadeIcon> icon) : icon_(std::move(icon)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const QPaintDevice* device = painter->device();
        const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon_->Get().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The size is already in device pixels, so the ratio is 1.
        return icon_->Get().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        // The size comes in device pixels, but QIcon multiplies by the ratio itself. A 16x16
        // rectangle at ratio 2 arrives as 32x32 and is asked for as 16x16 at 2.
        return icon_->Get().pixmap(size / scale, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon_->Get().availableSizes(mode, state);
    }
    // Asked whenever the icon is set; answered without making it, as long as
    // it is not made: an icon the program makes is never empty.
    bool isNull() override { return icon_->Icon && icon_->Icon->isNull(); }
    QIconEngine* clone() const override { return new TLazyIconEngine(icon_); }

private:
    std::shared_ptr<TMadeIcon> icon_;
};

}  // namespace

QIcon LazyIcon(std::function<QIcon()> make) {
    return QIcon(new TLazyIconEngine(std::make_shared<TMadeIcon>(TMadeIcon{std::move(make), std::nullopt})));
}
