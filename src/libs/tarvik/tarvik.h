/*
 * tarvik.h: the C interface of the charging-software monitor.
 *
 * The monitor watches another charging program for presses of up to five
 * bound buttons and reports each press of a bound button, with the text that
 * the bound amount box held when the press began.
 *
 * Order of calls: SetTarget (again after every change of the bindings), then
 * StartHook and ContinueHook to report presses, PauseHook to stop reporting for
 * a while, StopHook at the end. All calls come from one thread of the caller;
 * the notification comes from the monitor's own thread.
 *
 * Bindings: an array of records of 128 bytes, read in place by SetTarget:
 *   byte 0    caption, 116 bytes, NUL-terminated: the button's caption
 *   byte 116  button identifier, unsigned 32-bit: 1 + the button's index among
 *             the children of its parent
 *   byte 120  amount identifier, unsigned 32-bit: 1 + the amount box's index
 *             among the same parent's children
 *   byte 124  binding number, 32-bit, reported with a press of the button
 * A record with a zero identifier is not bound.
 *
 * Locators (SetLocators, optional) name where a bound control sits in the
 * other program, so that a press is matched to the right program and window
 * and the amount box is found wherever it sits in that window. A binding
 * without a locator is matched by caption and identifier alone. PickControl
 * describes the control at a screen point, for binding it.
 */
#ifndef TARVIK_H
#define TARVIK_H

#include <stdint.h>

#if defined(TARVIK_BUILDING)
#define TARVIK_EXTERN __attribute__((visibility("default")))
#else
#define TARVIK_EXTERN
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TARVIK_BINDING_SIZE 128
#define TARVIK_CAPTION_SIZE 116

/* Texts are UTF-8, NUL-terminated, cut at a character boundary. */
typedef struct TarvikLocator {
    char program[64]; /* the program's accessible name */
    char window[116]; /* the title of its top-level window */
    char path[64];    /* child indexes from that window down, "0/2/1"; empty: no locator */
    char role[32];    /* the control's role, "push button", "text" */
} TarvikLocator;

typedef struct TarvikBindingLocator {
    TarvikLocator button;
    TarvikLocator amount;
} TarvikBindingLocator;

typedef struct TarvikControl {
    uint32_t id;                    /* 1 + the control's index among its parent's children */
    char text[TARVIK_CAPTION_SIZE]; /* a button's caption, an input box's contents */
    TarvikLocator locator;
} TarvikControl;

/*
 * A press of a bound button. window identifies the other program's top-level
 * window; amountText is the amount box's text at the press, or NULL when the
 * box was not found. Both are valid during the call only. Called on the
 * monitor's thread: the receiver hands it on to its own thread.
 */
typedef void (*TarvikNotify)(void* context, int32_t bindingNumber, uint64_t window, const char* amountText);

/*
 * Sets the bindings: count records of TARVIK_BINDING_SIZE bytes at records,
 * read during the call; the caller may change its records afterwards.
 */
TARVIK_EXTERN int32_t SetTarget(const void* records, int32_t count);

/*
 * Sets the locators of the bindings set last, one per record in the same
 * order, read during the call. Replaced by the next call; cleared by SetTarget.
 */
TARVIK_EXTERN int32_t SetLocators(const TarvikBindingLocator* locators, int32_t count);

/*
 * Describes the control at screen point x, y into control. 1 when found; 0
 * when no control of another program can be identified there, with the reason
 * in reason (reasonSize bytes, NUL-terminated). Waits for the other program's
 * answer, five seconds at most.
 */
TARVIK_EXTERN int32_t PickControl(int32_t x, int32_t y, TarvikControl* control, char* reason, int32_t reasonSize);

/*
 * Starts watching and reporting to notify (replacing an earlier receiver).
 * Non-zero when watching; 0 when the desktop cannot be watched (no X display,
 * no XInput2, no accessibility bus): the reason goes to standard error.
 */
TARVIK_EXTERN int32_t StartHook(TarvikNotify notify, void* context);

/* Stops reporting presses until ContinueHook; watching goes on. */
TARVIK_EXTERN int32_t PauseHook(void);

/* Reports presses again. */
TARVIK_EXTERN int32_t ContinueHook(void);

/* Stops watching; returns once no notification runs any more. */
TARVIK_EXTERN int32_t StopHook(void);

#ifdef __cplusplus
}
#endif

#endif /* TARVIK_H */
