// Line plots of tabulated functions as SVG: axes with ticks and labels, a
// title, a legend for several series.  A point whose x or y is NaN or
// infinite breaks its line; values outside the y window are clipped.
#ifndef MATHPHYS_HOST_PLOT_H
#define MATHPHYS_HOST_PLOT_H

#include <string>
#include <vector>

namespace mathphys {

struct series {
    std::string label;
    std::vector<double> x, y; // same length
};

struct plot_layout {
    std::string title, xlabel, ylabel;
    bool have_ylim = false; // a y window given by the user
    double ylo = 0.0, yhi = 0.0;
    bool equal_aspect = false; // one unit is as long on both axes (a curve in the plane)
    int width = 800, height = 500;
};

// The y window drawn when none is given: the whole range of the finite
// values, unless a few of them lie far outside the bulk, in which case the
// window spans the 2nd to the 98th percentile with a margin.  `clipped` tells
// whether values lie outside the window.
void auto_window(const std::vector<series> &data, double &lo, double &hi, bool &clipped);

std::string render_svg(const plot_layout &layout, const std::vector<series> &data);

} // namespace mathphys

#endif
