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
 * Bindings: an array of records of 128 bytes, read in place for as long as the
 * monitor runs (the caller keeps it alive and unchanged between SetTarget calls):
 *   byte 0    caption, 116 bytes, NUL-terminated: the button's caption
 *   byte 116  button identifier, unsigned 32-bit: 1 + the button's index among
 *             the children of its parent
 *   byte 120  amount identifier, unsigned 32-bit: 1 + the amount box's index
 *             among the same parent's children
 *   byte 124  binding number, 32-bit, reported with a press of the button
 * A record with a zero identifier is not bound.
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

/*
 * A press of a bound button. window identifies the other program's top-level
 * window; amountText is the amount box's text at the press, or NULL when the
 * box was not found. Both are valid during the call only. Called on the
 * monitor's thread: the receiver hands it on to its own thread.
 */
typedef void (*TarvikNotify)(void* context, int32_t bindingNumber, uint64_t window, const char* amountText);

/* Sets the bindings: count records of TARVIK_BINDING_SIZE bytes at records. */
TARVIK_EXTERN int32_t SetTarget(const void* records, int32_t count);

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
