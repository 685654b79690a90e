// RulerPaint: the drawing calls a ruler is painted with.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_RULERPAINT_H
#define PIXTAPE_RULERPAINT_H

#include <FL/fl_draw.H>

const Fl_Color RULER_COLOR = 133; // RGB (255, 182, 63) in FLTK's default colour map

// The drawing calls a ruler is painted with: FLTK's on screen, a recording in the tests.
class RulerPen {
public:
  virtual ~RulerPen() = default;
  virtual void Color(Fl_Color c) = 0;
  virtual void Rectf(int x, int y, int w, int h) = 0;
  virtual void Font(Fl_Font face, Fl_Fontsize size) = 0;
  virtual void Line(int x, int y, int x1, int y1) = 0;
  virtual double Width(const char *text) = 0;
  virtual int Height() = 0;
  virtual void Text(const char *text, int x, int y) = 0;
};

// FLTK's drawing functions, for painting a ruler on screen.
class FltkPen : public RulerPen {
public:
  void Color(Fl_Color c) override { fl_color(c); }
  void Rectf(int x, int y, int w, int h) override { fl_rectf(x, y, w, h); }
  void Font(Fl_Font face, Fl_Fontsize size) override { fl_font(face, size); }
  void Line(int x, int y, int x1, int y1) override { fl_line(x, y, x1, y1); }
  double Width(const char *text) override { return fl_width(text); }
  int Height() override { return fl_height(); }
  void Text(const char *text, int x, int y) override { fl_draw(text, x, y); }
};

// Paints a w by h ruler: background, marks every 2 px, digits every 10, numbers every 50.
void PaintRuler(RulerPen &pen, int w, int h, int horizontal, int reversed);
// Shows a w by h ruler's picture at the origin of the window being drawn, FLTK drawing at scale:
// painted once per look, copied on every later repaint (a drag asks for one at every step).
void ShowPicture(int w, int h, int horizontal, int reversed, float scale);

#endif
