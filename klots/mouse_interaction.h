#pragma once

#include "klots/snapping.h"
#include "physics/pixel_point.h"

#include <cstdint>

struct Klot;
struct KlotStore;

// The pointer events the interaction tells apart; the shell translates its system's
// messages into these.
enum class PointerEvent { Move, LeftDown, LeftUp, RightDown, RightUp };

enum class InteractionMode : int32_t { Idle = 0, Drag = 1, SnapPreview = 2, Carry = 3 };

// What the mouse does with the klots: the left button drags an assembly, which shows snapped
// beside a target it comes close to and joins it when pulled on or let go; the right button
// splits a row off and carries the piece.
class MouseInteraction {
public:
    explicit MouseInteraction(KlotStore& store) : store_(store) {}
    MouseInteraction(const MouseInteraction&) = delete;
    MouseInteraction& operator=(const MouseInteraction&) = delete;

    // The whole decision for one pointer event at the event's own point, in screen pixels.
    // True when the event is consumed: the rest of the system must never see it.
    bool handle(PointerEvent event, PixelPoint point);
    // Ends what the mouse holds as the release of every button would, a preview joining; a
    // swallowed release still to come is not waited for.
    void letGo();
    // Ends any drag, preview (without joining) or carry, and shows every klot where it is.
    void end();
    // The klots are about to be replaced: every hold on them goes, without a join. The
    // release of a carry's button still to come is swallowed all the same.
    void forget();

    InteractionMode mode() const { return mode_; }
    bool holds() const { return mode_ != InteractionMode::Idle; }
    // The anchor of the assembly the mouse has grabbed, to drag or to carry; null when idle.
    Klot* grabbed() const { return grabbed_; }
    // The target the preview shows the grabbed assembly snapped to; its `to` is null outside a
    // preview.
    const SnapMatch& snap() const { return snap_; }
    bool swallowsRightUp() const { return swallowRightUp_; }
    PixelPoint lastCursor() const { return lastCursor_; }

private:
    bool onMove(PixelPoint c);
    bool onLeftDown(PixelPoint c);
    bool onLeftUp();
    bool onRightDown(PixelPoint c);
    bool onRightUp();
    // The grabbed assembly follows the pointer by (dx, dy): a drag looks for a snap target, a
    // preview joins or goes back to a drag when pulled far enough.
    void follow(int32_t dx, int32_t dy);

    void beginDrag(Klot* anchor);
    void beginCarry(Klot* anchor);
    void showPreview(const SnapMatch& match);
    // Back from a preview to the drag, the target dynamic again.
    void cancelPreview();
    // The preview's assembly joins its target.
    void commitPreview();
    // The button's release: a preview joins, then the mouse holds nothing.
    void release();
    void becomeIdle();
    // The target of a preview, made static for it, dynamic again.
    void freeTarget();
    bool onJointOrSnapTarget(Klot* k) const;
    void restWhenNoButtonIsPressed();

    KlotStore& store_;
    InteractionMode mode_ = InteractionMode::Idle;
    Klot* grabbed_ = nullptr;
    SnapMatch snap_;
    // How far the pointer has moved since the preview began.
    int32_t driftX_ = 0;
    int32_t driftY_ = 0;
    // A carry's press: its release is swallowed even after the mode has moved on.
    bool swallowRightUp_ = false;
    // Which buttons the events so far leave pressed; a system may lose a button's release.
    bool leftPressed_ = false;
    bool rightPressed_ = false;
    PixelPoint lastCursor_;
};
