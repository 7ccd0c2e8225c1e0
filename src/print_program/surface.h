#pragma once

#include <string>
#include <vector>

// What the layouts draw on. Coordinates are millimetres from the corner of the printable area, font sizes points.
namespace talvoran::print {

struct Rect {
    double x = 0, y = 0, w = 0, h = 0;
};

struct Font {
    const char* family = "Arial";
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct Color {
    int red = 0, green = 0, blue = 0;
};

struct Pen {
    double width = 0.25;
    enum Style { solid, dashed, dotted } style = solid;
    Color color;
};

enum class Align { left, centre, right };

class Surface {
public:
    virtual ~Surface() = default;

    /// One line from its top-left corner; a line break starts the next one. Neither wrapped nor clipped.
    virtual void text_at(double x, double y, const std::string& text, const Font& font, Color color = {}) = 0;
    /// Wrapped at words to the box's width and clipped to the box.
    virtual void text_in(const Rect& box, const std::string& text, const Font& font, Align align = Align::left,
                         bool centred_vertically = false, Color color = {}) = 0;
    /// The height of the text wrapped to `width`.
    virtual double text_height(const std::string& text, const Font& font, double width) = 0;
    virtual void line(double x1, double y1, double x2, double y2, const Pen& pen) = 0;
    virtual void frame(const Rect& box, const Pen& pen) = 0;
    virtual void fill(const Rect& box, Color color) = 0;
    /// The text as the lines that wrapping it to `width` gives, and the distance between two lines.
    virtual std::vector<std::string> wrap(const std::string& text, const Font& font, double width) = 0;
    virtual double line_height(const Font& font) = 0;
    /// The width of the text on one line.
    virtual double text_width(const std::string& text, const Font& font) = 0;
    /// What must lie wholly inside the printable area, or nothing is printed.
    virtual void must_fit(double bottom) { (void)bottom; }
    virtual void next_page() {}
};

}  // namespace talvoran::print
