// Desktop: the desktop as pixtape sees it: the other programs' windows, at any depth in their
// window managers' frames, the edges their docks and panels reserve, the work areas the desktop
// publishes and the screen's size. Read once, then kept current by the server's events, one
// window at a time, so that a key only reads it.
// See LICENSE file for copyright and license details.
#ifndef PIXTAPE_DESKTOP_H
#define PIXTAPE_DESKTOP_H

#include "Monitors.h"

#include <set>
#include <unordered_map>
#include <vector>

using WindowId = unsigned long; // an X window, as Xlib numbers it

class Desktop {
public:
  // What the model must have read from the server to stay current after a change; each read is
  // handed back through the call named beside it.
  struct Reads {
    std::vector<WindowId> trees;      // watched from now on, with the windows other programs
                                      // made that lie inside it, to any depth: Found()
    std::vector<WindowId> windows;    // watched from now on, alone: Found() with no children
    std::vector<WindowId> struts;     // the window's reservation: StrutRead()
    std::vector<WindowId> map_states; // whether the window is mapped: MapStateRead()
    bool published = false;           // the desktop's work areas: PublishedRead()
    void Add(const Reads &more);
    bool Empty() const {
      return trees.empty() && windows.empty() && struts.empty() && map_states.empty() && !published;
    }
  };

  Desktop(WindowId root, int screen_w, int screen_h);
  // The first read: what the desktop publishes.
  Reads Start() const;
  // The windows there already, read at the first need of a reservation: the root's children and
  // the windows other programs made that lie in them, to any depth (a dock in its window
  // manager's frame).
  Reads Existing(const std::vector<WindowId> &children) const;

  // The server's events about the root's children and about the windows the model watches, and
  // the root's own. `serial` is the event's: an event from before the last read of a window says
  // nothing new of it.
  Reads Created(WindowId w, WindowId parent);
  Reads Destroyed(WindowId w);
  Reads Mapped(WindowId w, bool mapped, unsigned long serial);
  Reads Reparented(WindowId w, WindowId parent, unsigned long serial);
  Reads StrutChanged(WindowId w);
  Reads PublishedChanged() const;
  void Resized(int screen_w, int screen_h);

  // What was read, by the request numbered `serial`. A window gone before it could be read is Lost.
  Reads Found(WindowId w, WindowId parent, const std::vector<WindowId> &children, bool reserves,
              unsigned long serial);
  Reads StrutRead(WindowId w, const std::vector<long> &numbers);
  Reads MapStateRead(WindowId w, bool mapped, unsigned long serial);
  void PublishedRead(const Published &published);
  Reads Lost(WindowId w) { return Destroyed(w); }

  // Whether the model watches w: its events are the model's.
  bool Watches(WindowId w) const { return windows_.count(w) != 0; }
  size_t Watched() const { return windows_.size(); }
  // The reservations of the windows shown, on the screen as it is now.
  std::vector<Strut> Struts() const;
  // Whether the work area of one of `monitors` monitors is worked out from the reservations: the
  // desktop publishes none that serves.
  bool UsesStruts(size_t monitors) const {
    return published_.per_monitor.empty() && (monitors != 1 || published_.whole.empty());
  }
  // The work area of monitors[n].
  Rect WorkArea(const std::vector<Rect> &monitors, size_t n) const;
  int ScreenWidth() const { return screen_w_; }
  int ScreenHeight() const { return screen_h_; }

private:
  enum MapState { UNMAPPED, MAPPED, UNKNOWN };
  struct Node {
    WindowId parent;
    MapState map;
    std::vector<long> strut;        // as the window's property gives it; empty: none
    unsigned long read_at;          // the serial of the last read of its parent or map state
    std::vector<WindowId> children; // those the model watches
  };
  // The windows whose map state the shown reservations depend on and that are not known yet.
  Reads Unknown() const;
  // Puts w, watched, in parent, watched or the root; out of the model where neither.
  void Place(WindowId w, WindowId parent);
  void Forget(WindowId w);

  WindowId root_;
  int screen_w_, screen_h_;
  // Every event about a window looks it up, so each costs the same among thousands.
  std::unordered_map<WindowId, Node> windows_;
  std::set<WindowId> reserving_; // the windows with a reservation, shown or not
  Published published_;
};

#endif
