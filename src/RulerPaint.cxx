// RulerPaint: a ruler's picture, painted once per look and copied on every repaint.
// See LICENSE file for copyright and license details.
#include "RulerPaint.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <cstdio>
#include <vector>

// What a ruler's picture depends on: two rulers that agree on these show the same pixels.
struct Look {
  int w, h, horizontal, reversed;
  float scale; // FLTK 1.4 paints offscreen pictures at the screen's scale
  bool operator==(const Look &o) const {
    return w == o.w && h == o.h && horizontal == o.horizontal && reversed == o.reversed &&
           scale == o.scale;
  }
};

struct Picture {
  Look look;
  Fl_Offscreen pixels;
};

// Painted pictures, shared by every ruler of the same look; the most recently drawn last.
static std::vector<Picture> G_pictures;
// Each picture is at most a screen's length by a ruler's thickness, the size of the back buffer
// FLTK already keeps for every ruler. Four hold a screen-wide and a screen-high ruler counting
// either way, the looks a session keeps coming back to, so memory does not grow with the rulers.
const size_t MAX_PICTURES = 4;

// The painted picture of a look: the one kept, or a new one painted with Paint.
static Fl_Offscreen PictureOf(const Look &look) {
  for (size_t i = 0; i < G_pictures.size(); i++) {
    if (G_pictures[i].look == look) {
      Picture p = G_pictures[i];
      G_pictures.erase(G_pictures.begin() + i);
      G_pictures.push_back(p);
      return p.pixels;
    }
  }
  if (G_pictures.size() == MAX_PICTURES) {
    fl_delete_offscreen(G_pictures.front().pixels);
    G_pictures.erase(G_pictures.begin());
  }
  Fl_Offscreen pixels = fl_create_offscreen(look.w, look.h);
  {
    fl_begin_offscreen(pixels);
    FltkPen pen;
    PaintRuler(pen, look.w, look.h, look.horizontal, look.reversed);
    fl_end_offscreen();
  }
  G_pictures.push_back({look, pixels});
  return pixels;
}

void ShowPicture(int w, int h, int horizontal, int reversed, float scale) {
  fl_copy_offscreen(0, 0, w, h, PictureOf({w, h, horizontal, reversed, scale}), 0, 0);
}

// Draw text centred on (cx, cy).
static void CentredText(RulerPen &pen, const char *text, int cx, int cy) {
  int tw = static_cast<int>(pen.Width(text));
  int fh = pen.Height();
  pen.Text(text, cx - tw / 2, cy + fh / 2 - 1);
}

void PaintRuler(RulerPen &pen, int w, int h, int horizontal, int reversed) {
  pen.Color(RULER_COLOR);
  pen.Rectf(0, 0, w, h);
  pen.Color(FL_BLACK);
  pen.Font(FL_HELVETICA, 8);

  const int len = horizontal ? w : h;
  const int thick = horizontal ? h : w;
  // Reversing mirrors both axes, so a reversed ruler's zero is on its last pixel, L - 1.
  auto line = [&](int x, int y, int x1, int y1) {
    if (reversed)
      pen.Line(w - 1 - x, h - 1 - y, w - 1 - x1, h - 1 - y1);
    else
      pen.Line(x, y, x1, y1);
  };
  auto label = [&](const char *text, int along, int across) {
    if (horizontal)
      CentredText(pen, text, along, across);
    else
      CentredText(pen, text, across, along);
  };

  char text[80];
  for (int d = 0; d <= len; d += 2) {
    const int t = d % 50 == 0 ? 20 : d % 10 == 0 ? 10 : 5;
    if (horizontal) {
      line(d, 0, d, t);
      line(d, h - 1 - t, d, h - 1);
    } else {
      line(0, d, t, d);
      line(w - 1 - t, d, w - 1, d);
    }
    const int along = reversed ? len - 1 - d : d;
    if (d % 50 == 0) {
      snprintf(text, sizeof text, "%d", d);
      label(text, along, (thick - 1) / 2);
    } else if (d % 10 == 0) {
      snprintf(text, sizeof text, "%d", d % 100 / 10);
      label(text, along, 15);
      label(text, along, thick - 17); // 16 in from the far edge
    }
  }
}
