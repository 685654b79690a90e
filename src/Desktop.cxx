// Desktop: the desktop as pixtape sees it, kept current event by event.
// See LICENSE file for copyright and license details.
#include "Desktop.h"

#include <algorithm>

void Desktop::Reads::Add(const Reads &more) {
  trees.insert(trees.end(), more.trees.begin(), more.trees.end());
  windows.insert(windows.end(), more.windows.begin(), more.windows.end());
  struts.insert(struts.end(), more.struts.begin(), more.struts.end());
  map_states.insert(map_states.end(), more.map_states.begin(), more.map_states.end());
  published = published || more.published;
}

Desktop::Desktop(WindowId root, int screen_w, int screen_h)
  : root_(root)
  , screen_w_(screen_w)
  , screen_h_(screen_h) {}

Desktop::Reads Desktop::Start() const {
  return PublishedChanged();
}

Desktop::Reads Desktop::Existing(const std::vector<WindowId> &children) const {
  Reads reads;
  reads.trees = children;
  return reads;
}

// Every program makes its windows at the root, a dock's too, before a window manager frames them:
// a window made there is watched and read, and followed wherever it goes. What lies inside it, and
// what window managers make in their frames, reserves nothing.
Desktop::Reads Desktop::Created(WindowId w, WindowId parent) {
  if (Watches(w) || parent != root_)
    return {};
  windows_[w] = {parent, UNMAPPED, {}, 0, {}};
  Place(w, parent);
  Reads reads;
  reads.windows.push_back(w);
  return reads;
}

Desktop::Reads Desktop::Destroyed(WindowId w) {
  Forget(w);
  return {};
}

Desktop::Reads Desktop::Mapped(WindowId w, bool mapped, unsigned long serial) {
  auto it = windows_.find(w);
  if (it == windows_.end() || serial < it->second.read_at)
    return {};
  it->second.map = mapped ? MAPPED : UNMAPPED;
  return Unknown();
}

// Into a frame, to any depth: where a reservation hangs on it, the windows it now lies in are
// read and watched; or back to the root, from a window manager that quits.
Desktop::Reads Desktop::Reparented(WindowId w, WindowId parent, unsigned long serial) {
  auto it = windows_.find(w);
  if (it == windows_.end()) {
    Reads reads;
    if (parent == root_)
      reads.windows.push_back(w);
    return reads;
  }
  if (serial >= it->second.read_at)
    Place(w, parent);
  return Unknown();
}

Desktop::Reads Desktop::StrutChanged(WindowId w) {
  Reads reads;
  if (Watches(w))
    reads.struts.push_back(w);
  return reads;
}

Desktop::Reads Desktop::PublishedChanged() const {
  Reads reads;
  reads.published = true;
  return reads;
}

void Desktop::Resized(int screen_w, int screen_h) {
  screen_w_ = screen_w;
  screen_h_ = screen_h;
}

// A window read afresh: where it is now, while whether it is mapped is read only where a
// reservation depends on it. Events from before the read may have been missed.
Desktop::Reads Desktop::Found(WindowId w, WindowId parent, const std::vector<WindowId> &children,
                              bool reserves, unsigned long serial) {
  if (!Watches(w))
    windows_[w] = {parent, UNKNOWN, {}, serial, {}};
  Place(w, parent);
  Node &node = windows_.at(w);
  node.map = UNKNOWN;
  node.read_at = serial;
  Reads reads;
  for (WindowId child : children)
    if (!Watches(child))
      reads.windows.push_back(child);
  if (reserves) {
    reads.struts.push_back(w);
  } else {
    node.strut.clear();
    reserving_.erase(w);
  }
  reads.Add(Unknown());
  return reads;
}

Desktop::Reads Desktop::StrutRead(WindowId w, const std::vector<long> &numbers) {
  auto it = windows_.find(w);
  if (it == windows_.end())
    return {};
  it->second.strut = numbers;
  if (numbers.empty())
    reserving_.erase(w);
  else
    reserving_.insert(w);
  return Unknown();
}

Desktop::Reads Desktop::MapStateRead(WindowId w, bool mapped, unsigned long serial) {
  auto it = windows_.find(w);
  if (it == windows_.end())
    return {};
  it->second.map = mapped ? MAPPED : UNMAPPED;
  it->second.read_at = serial;
  return {};
}

void Desktop::PublishedRead(const Published &published) {
  published_ = published;
}

// A window is shown while it and every window it lies in are mapped: those not known yet are
// read. A chain that loops (no server gives one) ends nowhere: not shown.
Desktop::Reads Desktop::Unknown() const {
  Reads reads;
  for (WindowId w : reserving_) {
    for (size_t steps = 0; w != root_ && steps <= windows_.size(); steps++) {
      auto it = windows_.find(w);
      if (it == windows_.end()) {
        if (std::find(reads.windows.begin(), reads.windows.end(), w) == reads.windows.end())
          reads.windows.push_back(w);
        break;
      }
      if (it->second.map == UNKNOWN &&
          std::find(reads.map_states.begin(), reads.map_states.end(), w) == reads.map_states.end())
        reads.map_states.push_back(w);
      w = it->second.parent;
    }
  }
  return reads;
}

std::vector<Strut> Desktop::Struts() const {
  std::vector<Strut> struts;
  for (WindowId id : reserving_) {
    const Node &node = windows_.at(id);
    WindowId w = id;
    bool shown = true;
    for (size_t steps = 0; shown && w != root_; steps++) {
      auto it = windows_.find(w);
      shown = steps <= windows_.size() && it != windows_.end() && it->second.map == MAPPED;
      if (shown)
        w = it->second.parent;
    }
    if (!shown)
      continue;
    if (std::optional<Strut> s = StrutOf(node.strut, screen_w_, screen_h_))
      struts.push_back(*s);
  }
  return struts;
}

Rect Desktop::WorkArea(const std::vector<Rect> &monitors, size_t n) const {
  return ::WorkArea(monitors[n], monitors.size(), published_, screen_w_, screen_h_, Struts());
}

void Desktop::Place(WindowId w, WindowId parent) {
  Node &node = windows_.at(w);
  auto old = windows_.find(node.parent);
  if (old != windows_.end()) {
    std::vector<WindowId> &siblings = old->second.children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), w), siblings.end());
  }
  node.parent = parent;
  auto now = windows_.find(parent);
  if (now != windows_.end())
    now->second.children.push_back(w);
}

// X destroys what lies inside a window before the window, and tells the model of each; what it
// may not have told (a window out of the model's sight) goes with it all the same.
void Desktop::Forget(WindowId w) {
  if (!Watches(w))
    return;
  Place(w, root_);
  std::vector<WindowId> gone = {w};
  while (!gone.empty()) {
    const WindowId g = gone.back();
    gone.pop_back();
    auto it = windows_.find(g);
    if (it == windows_.end())
      continue;
    gone.insert(gone.end(), it->second.children.begin(), it->second.children.end());
    reserving_.erase(g);
    windows_.erase(it);
  }
}
