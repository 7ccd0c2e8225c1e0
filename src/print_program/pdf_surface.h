#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "print_program/prescription_form.h"
#include "print_program/surface.h"

namespace talvoran::print {

/// Draws one page into a PDF at 1200 dpi. Fonts are sized in points on this device and coordinates converted from
/// millimetres, so that text is measured where it is drawn.
class PdfSurface : public Surface {
public:
    /// `paper` in mm as the sheet lies; the origin is moved to the printable area, which also clips.
    PdfSurface(double paper_w, double paper_h, const PageArea& area, const std::string& title);
    ~PdfSurface() override;

    void text_at(double x, double y, const std::string& text, const Font& font, Color color) override;
    void text_in(const Rect& box, const std::string& text, const Font& font, Align align, bool centred_vertically,
                 Color color) override;
    double text_height(const std::string& text, const Font& font, double width) override;
    void line(double x1, double y1, double x2, double y2, const Pen& pen) override;
    void frame(const Rect& box, const Pen& pen) override;
    void fill(const Rect& box, Color color) override;
    std::vector<std::string> wrap(const std::string& text, const Font& font, double width) override;
    double line_height(const Font& font) override;
    double text_width(const std::string& text, const Font& font) override;
    void next_page() override;
    /// Ends the document.
    QByteArray finish();

private:
    QRectF device(const Rect& box) const;
    double px(double mm) const;
    void use(const Font& font, Color color);

    QByteArray bytes_;
    QBuffer buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    PageArea area_;
};

/// Only measures, so that a layout can be checked before anything is spooled.
class MeasuringSurface : public Surface {
public:
    explicit MeasuringSurface(Surface& measure_on) : measure_on_(measure_on) {}

    void text_at(double, double, const std::string&, const Font&, Color) override {}
    void text_in(const Rect&, const std::string&, const Font&, Align, bool, Color) override {}
    double text_height(const std::string& text, const Font& font, double width) override {
        return measure_on_.text_height(text, font, width);
    }
    void line(double, double, double, double, const Pen&) override {}
    void frame(const Rect&, const Pen&) override {}
    void fill(const Rect&, Color) override {}
    std::vector<std::string> wrap(const std::string& text, const Font& font, double width) override {
        return measure_on_.wrap(text, font, width);
    }
    double line_height(const Font& font) override { return measure_on_.line_height(font); }
    double text_width(const std::string& text, const Font& font) override { return measure_on_.text_width(text, font); }
    void must_fit(double bottom) override { lowest = std::max(lowest, bottom); }

    double lowest = 0;

private:
    Surface& measure_on_;
};

}  // namespace talvoran::print
