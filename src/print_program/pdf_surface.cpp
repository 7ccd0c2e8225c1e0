/*
 * Draws text, lines and rectangles into a PDF held in memory, through a Qt painter on a PDF
 * writer. Callers give millimetres from the corner of the printable area; these are shifted by the
 * hardware margins and turned into dots just before Qt sees them, and measurements are turned
 * back. Drawing and measuring may alternate, next_page starts another sheet, and finish comes
 * last, once, because it gives up the painter. The drawing calls set the font, pen or colour they
 * need, so none depends on the one before.
 */
#include "print_program/pdf_surface.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPen>
#include <QTextLayout>

namespace talvoran::print {
namespace {

// The writer's resolution and the conversions both ways use this one value; 10 mm are about 472
// dots.
constexpr int dots_per_inch = 1200;

QString qt_text(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Families that the system lacks go to one of the same metrics, or at least of a close width.
QString family(const char* name) {
    const std::string_view wanted = name;
    if (wanted == "Arial" || wanted == "Segoe UI") return "Liberation Sans";
    if (wanted == "Courier New" || wanted == "Consolas") return "Liberation Mono";
    if (wanted == "Georgia") return "Liberation Serif";
    return name;
}

QFont qt_font(const Font& font) {
    QFont qt(family(font.family));
    qt.setPointSizeF(font.points);
    qt.setBold(font.bold);
    qt.setItalic(font.italic);
    qt.setUnderline(font.underline);
    // Hinting would fit glyphs to the dot grid and could alter their widths.
    qt.setHintingPreference(QFont::PreferNoHinting);
    return qt;
}

int alignment(Align align, bool centred_vertically) {
    const int horizontal = align == Align::left     ? Qt::AlignLeft
                           : align == Align::centre ? Qt::AlignHCenter
                                                    : Qt::AlignRight;
    return horizontal | (centred_vertically ? Qt::AlignVCenter : Qt::AlignTop);
}

}  // namespace

PdfSurface::PdfSurface(double paper_w, double paper_h, const PageArea& area, const std::string& title)
    : buffer_(&bytes_), area_(area) {
    // The writer puts its output into this buffer, so it must be open before painting begins.
    buffer_.open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(&buffer_);
    writer_->setResolution(dots_per_inch);
    writer_->setTitle(qt_text(title));
    // Size and margins are set before the painter starts, so that they hold for the first page.
    // With no margins the painter's origin is the corner of the sheet, and the hardware margins
    // are added by hand.
    writer_->setPageSize(QPageSize(QSizeF(paper_w, paper_h), QPageSize::Millimeter));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    painter_ = std::make_unique<QPainter>(writer_.get());
    painter_->setRenderHint(QPainter::Antialiasing);
    painter_->setRenderHint(QPainter::TextAntialiasing);
    painter_->setClipRect(QRectF(px(area.hard_x), px(area.hard_y), px(area.width), px(area.height)));
}

PdfSurface::~PdfSurface() {
    // After finish there is no painter left; this covers a surface given up halfway, whose painter
    // must end before the writer goes.
    if (painter_) painter_->end();
}

double PdfSurface::px(double mm) const {
    return mm * dots_per_inch / 25.4;
}

QRectF PdfSurface::device(const Rect& box) const {
    // Only the position is shifted: with a hardware margin of 5, x = 10 lands 15 mm from the
    // sheet's edge, at about 709 dots.
    return {px(area_.hard_x + box.x), px(area_.hard_y + box.y), px(box.w), px(box.h)};
}

void PdfSurface::use(const Font& font, Color color) {
    painter_->setFont(qt_font(font));
    painter_->setPen(QColor(color.red, color.green, color.blue));
}

void PdfSurface::text_at(double x, double y, const std::string& text, const Font& font, Color color) {
    use(font, color);
    // The box is far larger than a sheet and wrapping is off, so a long line runs on until the
    // printable area cuts it.
    const QRectF unbounded(px(area_.hard_x + x), px(area_.hard_y + y), px(1000), px(1000));
    painter_->drawText(unbounded, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, qt_text(text));
}

void PdfSurface::text_in(const Rect& box, const std::string& text, const Font& font, Align align,
                         bool centred_vertically, Color color) {
    use(font, color);
    // The narrower clip must end with this call, or later drawing would be cut to this box too.
    painter_->save();
    painter_->setClipRect(device(box), Qt::IntersectClip);
    painter_->drawText(device(box), alignment(align, centred_vertically) | Qt::TextWordWrap, qt_text(text));
    painter_->restore();
}

double PdfSurface::text_height(const std::string& text, const Font& font, double width) {
    // Metrics tied to the writer measure at its resolution, not at a screen's. The height of 10000
    // mm only keeps the text from being limited; the width decides the wrapping.
    const QFontMetricsF metrics(qt_font(font), writer_.get());
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, px(width), px(10000)), Qt::TextWordWrap, qt_text(text));
    return bounds.height() * 25.4 / dots_per_inch;
}

void PdfSurface::line(double x1, double y1, double x2, double y2, const Pen& pen) {
    QPen qt(QColor(pen.color.red, pen.color.green, pen.color.blue), px(pen.width));
    qt.setStyle(pen.style == Pen::dashed ? Qt::DashLine : pen.style == Pen::dotted ? Qt::DotLine : Qt::SolidLine);
    // Flat ends stop exactly at the given points, where square ones would add half the pen's
    // width.
    qt.setCapStyle(Qt::FlatCap);
    painter_->setPen(qt);
    painter_->drawLine(QPointF(px(area_.hard_x + x1), px(area_.hard_y + y1)),
                       QPointF(px(area_.hard_x + x2), px(area_.hard_y + y2)));
}

void PdfSurface::frame(const Rect& box, const Pen& pen) {
    QPen qt(QColor(pen.color.red, pen.color.green, pen.color.blue), px(pen.width));
    qt.setStyle(pen.style == Pen::dashed ? Qt::DashLine : pen.style == Pen::dotted ? Qt::DotLine : Qt::SolidLine);
    // Keeps the corners square. The stroke is centred on the edge, so a pen of 0.35 reaches 0.175
    // mm outside the box.
    qt.setJoinStyle(Qt::MiterJoin);
    painter_->setPen(qt);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(device(box));
}

void PdfSurface::fill(const Rect& box, Color color) {
    painter_->fillRect(device(box), QColor(color.red, color.green, color.blue));
}

std::vector<std::string> PdfSurface::wrap(const std::string& text, const Font& font, double width) {
    QString laid = qt_text(text);
    // QTextLayout breaks lines at this separator, not at '\n'. It replaces one character by one,
    // so positions in the layout still match `laid`.
    laid.replace('\n', QChar::LineSeparator);
    QTextLayout layout(laid, qt_font(font), writer_.get());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<std::string> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line's length is known only once it has a width, so this comes before its text is read
        // and the next line created.
        line.setLineWidth(px(width));
        QString part = laid.mid(line.textStart(), line.textLength());
        while (part.endsWith(QChar::LineSeparator)) part.chop(1);
        lines.push_back(part.toStdString());
    }
    layout.endLayout();
    return lines;
}

double PdfSurface::line_height(const Font& font) {
    return QFontMetricsF(qt_font(font), writer_.get()).height() * 25.4 / dots_per_inch;
}

double PdfSurface::text_width(const std::string& text, const Font& font) {
    // The advance, which includes spaces at the end, and not the extent of the ink.
    return QFontMetricsF(qt_font(font), writer_.get()).horizontalAdvance(qt_text(text)) * 25.4 / dots_per_inch;
}

void PdfSurface::next_page() {
    writer_->newPage();
}

QByteArray PdfSurface::finish() {
    // Ending the painter makes the writer complete the document, so it comes before the buffer is
    // closed and the bytes are returned. No drawing call may follow.
    painter_->end();
    painter_.reset();
    buffer_.close();
    return bytes_;
}

}  // namespace talvoran::print
