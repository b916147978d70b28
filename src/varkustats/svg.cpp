// The picture of varku-stats: speed and error rate by day as an SVG line
// chart, speed on the left scale and error rate on the right, and the
// characters learned of the course as a third line with a scale of its own
// further right; beside it the whole table, drawn as the stroke chart
// draws it, each cell coloured by what its character is to the learner.
// Only ASCII goes into it, so it needs no escaping beyond what the dates
// hold (none).
#include "varkustats/varkustats.h"
#include "varkustats/statsmsg.h"
#include "base/base.h"
#include "table/table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

constexpr int width = 1200, height = 500;
constexpr int left = 60, right = 520, top = 50, bottom = 340;
// The scale of the characters learned stands right of the error rate's.
constexpr int learnedaxis = 566;
// The table: four charts of 16 x 25 cells, two by two, a gap between
// blocks as between the chart's blocks of keys.
constexpr int tableleft = 628, tabletop = 62, cellsize = 10, blockgap = 3, chartgap = 30;
constexpr int chartwidth = 25 * cellsize + 4 * blockgap, chartheight = 16 * cellsize + 3 * blockgap;
constexpr int fontsize = 12;
// A date label is ten characters; an upright one is about this wide.
constexpr double datewidth = 10 * fontsize * 0.6;
// The least room between the centres of two turned labels.
constexpr double turnedstep = 20;
// Fewer days than this are spread over the axis one label per day.
constexpr std::int64_t leastspan = 7;

static std::string fmt(const char *f, double a, double b = 0, double c = 0, double d = 0)
{
    char s[200];
    std::snprintf(s, sizeof s, f, a, b, c, d);
    return s;
}

// A scale top that is a round number above the highest value.
static double roundup(double v)
{
    double step = 1;
    while (step * 10 < v)
        step *= 10;
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (step * m >= v)
            return step * m;
    return step * 10;
}

struct point {
    double x, kpm, errors, learned;
    std::int32_t day;
};

// Days since 1970-01-01 of a day YYYYMMDD, and back.
static std::int64_t daynumber(std::int32_t ymd)
{
    return civilday(ymd / 10000, ymd / 100 % 100, ymd % 100);
}

static std::string datename(std::int64_t n)
{
    std::int64_t ymd = civilymd(n);
    char s[64];
    std::snprintf(s, sizeof s, msgdaydate, static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100),
                  static_cast<int>(ymd % 100));
    return s;
}

// The time axis: a day's place is its distance in days from the first.
// A short stretch is widened to leastspan days around its middle, so that
// even a single day gets neighbours to label and the axis no stretch
// without one.
struct timeaxis {
    std::int64_t first, span;
    double perday;
    double x(std::int64_t n) const { return left + static_cast<double>(n - first) * perday; }
};

static timeaxis makeaxis(std::int64_t firstday, std::int64_t lastday)
{
    timeaxis a{firstday, lastday - firstday, 0};
    if (a.span < leastspan) {
        a.first -= (leastspan - a.span) / 2;
        a.span = leastspan;
    }
    a.perday = (right - left) / static_cast<double>(a.span);
    return a;
}

// The date labels. Where every day has room for an upright label, every
// day gets one. Otherwise the labels are turned to stand on the axis and
// thinned to one every few days, spread evenly from the first day to the
// last, so that both ends are labelled and the gaps between labels differ
// by one day at most.
static std::string datelabels(const timeaxis &a)
{
    std::string s;
    if (a.perday >= datewidth + 8) {
        for (std::int64_t n = a.first; n <= a.first + a.span; n++)
            s += fmt("<text x=\"%.1f\" y=\"%.0f\" text-anchor=\"middle\">", a.x(n), bottom + 18) +
                 datename(n) + "</text>\n";
        return s;
    }
    auto every = static_cast<std::int64_t>(std::ceil(turnedstep / a.perday));
    std::int64_t count = a.span / every;
    for (std::int64_t i = 0; i <= count; i++) {
        std::int64_t n = a.first + (i * a.span * 2 + count) / (count * 2);
        double x = a.x(n);
        s += fmt("<text x=\"%.1f\" y=\"%.0f\" transform=\"rotate(-90 %.1f %.0f)\" text-anchor=\"end\" "
                 "dominant-baseline=\"central\">",
                 x, bottom + 8, x, bottom + 8) +
             datename(n) + "</text>\n";
    }
    return s;
}

static std::string polyline(const std::vector<point> &pts, double point::*value, double scale,
                            const char *colour)
{
    std::string s = "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"";
    s += colour;
    s += "\" points=\"";
    for (const point &p : pts)
        s += fmt("%.1f,%.1f ", p.x, bottom - p.*value / scale * (bottom - top));
    s += "\"/>\n";
    for (const point &p : pts)
        s += fmt("<circle r=\"3\" cx=\"%.1f\" cy=\"%.1f\" fill=\"", p.x,
                 bottom - p.*value / scale * (bottom - top)) + colour + "\"/>\n";
    return s;
}

// The characters learned by the end of day: the last count on or before
// it, 0 before the first.
static std::size_t learnedby(const std::vector<std::pair<std::int32_t, std::size_t>> &learned,
                             std::int32_t day)
{
    auto it = std::upper_bound(learned.begin(), learned.end(), day,
                               [](std::int32_t d, const std::pair<std::int32_t, std::size_t> &e) {
                                   return d < e.first;
                               });
    return it == learned.begin() ? 0 : std::prev(it)->second;
}

// The learned line is drawn against a scale of its own, in its colour on
// an axis of its own, so that it cannot be read on the speed's; its end
// is marked with the count.
static std::string learnedline(const std::vector<point> &pts)
{
    if (pts.empty() || pts.back().learned <= 0)
        return "";
    static const char colour[] = "#2f8f2f";
    double scale = roundup(pts.back().learned);
    std::string s = polyline(pts, &point::learned, scale, colour);
    s += fmt("<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"#2f8f2f\"/>\n", learnedaxis, top,
             learnedaxis, bottom);
    for (int i = 0; i <= 5; i++) {
        double y = bottom - (bottom - top) * i / 5.0;
        s += fmt("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#2f8f2f\"/>\n", learnedaxis, y,
                 learnedaxis + 4, y);
        s += fmt("<text x=\"%.0f\" y=\"%.1f\" fill=\"#2f8f2f\">%g</text>\n", learnedaxis + 7, y + 4,
                 scale * i / 5);
    }
    s += fmt("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\" fill=\"#2f8f2f\">", learnedaxis, top - 10) +
         msgsvglearnedaxis + "</text>\n";
    const point &last = pts.back();
    s += fmt("<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#2f8f2f\">%.0f</text>\n", last.x - 6,
             bottom - last.learned / scale * (bottom - top) - 8, last.learned);
    s += fmt("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\" fill=\"#2f8f2f\">", (left + right) / 2.0,
             bottom + 122) +
         msgsvglearned + "</text>\n";
    return s;
}

// The colours of the states of the table, in the order of their numbers.
static const char *const colours[] = {"#e4e4e4", "#f0b429", "#2f8f2f", "#d62728", "#7b3fbf"};
constexpr std::size_t nstates = sizeof colours / sizeof colours[0];
static_assert(nstates == sizeof msgsvgstates / sizeof msgsvgstates[0]);

// Where the chart of a hand order puts a cell: its block is the second
// stroke's key (key row, finger column), its place in the block the first
// stroke's. The charts stand two by two: first hand left above right,
// second hand left beside right.
static void cellplace(int cell, double &x, double &y)
{
    int first = cell / nkeys, second = cell % nkeys;
    int h1 = handof(first), h2 = handof(second);
    int br = second / 10, bc = second % 10 - 5 * h2, cr = first / 10, cc = first % 10 - 5 * h1;
    x = tableleft + h2 * (chartwidth + chartgap) + bc * (5 * cellsize + blockgap) + cc * cellsize;
    y = tabletop + h1 * (chartheight + chartgap) + br * (4 * cellsize + blockgap) + cr * cellsize;
}

static std::string tablepicture(const std::vector<std::uint8_t> &states)
{
    std::string s = fmt("<text x=\"%.0f\" y=\"25\" text-anchor=\"middle\" font-size=\"16\">",
                        tableleft + chartwidth + chartgap / 2.0) +
                    msgsvgtable + "</text>\n";
    if (states.size() != 1600) {
        s += fmt("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">", tableleft + chartwidth + chartgap / 2.0,
                 tabletop + chartheight) +
             msgsvgnotable + "</text>\n";
        return s;
    }
    for (int h1 = 0; h1 < 2; h1++)
        for (int h2 = 0; h2 < 2; h2++) {
            char name[64];
            std::snprintf(name, sizeof name, msgsvgorder, msgsvghands[h1], msgsvghands[h2]);
            s += fmt("<text x=\"%.0f\" y=\"%.0f\">", tableleft + h2 * (chartwidth + chartgap),
                     tabletop + h1 * (chartheight + chartgap) - 5) +
                 name + "</text>\n";
        }
    std::array<std::size_t, nstates> count{};
    for (std::size_t k = 0; k < nstates; k++) {
        s += std::string("<g fill=\"") + colours[k] + "\">\n";
        for (int cell = 0; cell < 1600; cell++) {
            if (states[static_cast<std::size_t>(cell)] != k)
                continue;
            count[k]++;
            double x, y;
            cellplace(cell, x, y);
            // Half a pixel in, a cell's edges fall on whole pixels.
            s += fmt("<rect x=\"%.1f\" y=\"%.1f\" width=\"%.0f\" height=\"%.0f\"/>\n", x + 0.5, y + 0.5,
                     cellsize - 1, cellsize - 1);
        }
        s += "</g>\n";
    }
    // The legend, three and two to a row under the charts.
    double legendtop = tabletop + 2 * chartheight + chartgap + 28;
    for (std::size_t k = 0; k < nstates; k++) {
        double x = tableleft + static_cast<double>(k % 3) * 190, y = legendtop + static_cast<double>(k / 3) * 22;
        s += fmt("<rect x=\"%.0f\" y=\"%.0f\" width=\"12\" height=\"12\" fill=\"", x, y - 10) + colours[k] +
             "\"/>\n";
        s += fmt("<text x=\"%.0f\" y=\"%.0f\">", x + 18, y) + msgsvgstates[k] + " " + std::to_string(count[k]) +
             "</text>\n";
    }
    return s;
}

std::string svgchart(const logstats &st, const std::vector<std::pair<std::int32_t, std::size_t>> &learned,
                     const std::vector<std::uint8_t> &states)
{
    std::vector<point> pts;
    for (const auto &[day, d] : st.days)
        if (d.millis > 0 && d.keys > 0)
            pts.push_back(point{0, static_cast<double>(d.keys) * 60000.0 / static_cast<double>(d.millis),
                                static_cast<double>(d.errors) * 100.0 / static_cast<double>(d.keys),
                                static_cast<double>(learnedby(learned, day)), day});
    double kpmtop = 10, errtop = 10;
    timeaxis axis{};
    if (!pts.empty())
        axis = makeaxis(daynumber(pts.front().day), daynumber(pts.back().day));
    for (point &p : pts) {
        p.x = axis.x(daynumber(p.day));
        kpmtop = std::max(kpmtop, p.kpm);
        errtop = std::max(errtop, p.errors);
    }
    kpmtop = roundup(kpmtop);
    errtop = roundup(errtop);

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += fmt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
             "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" ",
             width, height, width, height) +
         "font-size=\"" + std::to_string(fontsize) + "\">\n";
    s += std::string("<title>") + msgsvgtitle + "</title>\n";
    s += fmt("<rect width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n", width, height);
    s += fmt("<text x=\"%.0f\" y=\"25\" text-anchor=\"middle\" font-size=\"16\">", (left + right) / 2.0) +
         msgsvgcurves + "</text>\n";
    for (int i = 0; i <= 5; i++) {
        double y = bottom - (bottom - top) * i / 5.0;
        s += fmt("<line x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\" stroke=\"#ddd\"/>\n",
                 left, y, right, y);
        s += fmt("<text x=\"%.0f\" y=\"%.1f\" text-anchor=\"end\" fill=\"#1f5fbf\">%g</text>\n",
                 left - 6, y + 4, kpmtop * i / 5);
        s += fmt("<text x=\"%.0f\" y=\"%.1f\" fill=\"#bf3f1f\">%g%%</text>\n", right + 6, y + 4,
                 errtop * i / 5);
    }
    s += fmt("<line x1=\"%.0f\" y1=\"%.0f\" x2=\"%.0f\" y2=\"%.0f\" stroke=\"black\"/>\n", left,
             bottom, right, bottom);
    if (!pts.empty())
        s += datelabels(axis);
    else
        s += fmt("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"middle\">", (left + right) / 2.0,
                 (top + bottom) / 2.0) +
             msgsvgnopractice + "</text>\n";
    s += polyline(pts, &point::kpm, kpmtop, "#1f5fbf");
    s += polyline(pts, &point::errors, errtop, "#bf3f1f");
    s += learnedline(pts);
    s += tablepicture(states);
    s += fmt("<text x=\"%.0f\" y=\"%.0f\" fill=\"#1f5fbf\">", left, bottom + 100) + msgsvgkpm + "</text>\n";
    s += fmt("<text x=\"%.0f\" y=\"%.0f\" text-anchor=\"end\" fill=\"#bf3f1f\">", right, bottom + 100) +
         msgsvgerrors + "</text>\n";
    s += "</svg>\n";
    return s;
}
