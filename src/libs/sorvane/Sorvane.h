#ifndef SORVANE_H
#define SORVANE_H

/*
 * Sorvane: the client of the card centre's SOAP web service.
 *
 * Every call is self-contained: it builds one request, sends it on a new
 * HTTP/1.1 connection to the URL it is given, waits at most 10 seconds for each
 * step of the exchange (connect, send, receive), converts the answer and frees
 * everything it allocated. Calls keep no shared state and may come from any
 * thread. No call shows a message or writes a log.
 *
 * Text in both directions is UTF-8, NUL-terminated. Output texts are cut at a
 * character boundary to the capacity given at each export, so the caller's
 * buffer must be at least that large.
 *
 * Results shared by the exports:
 *   -11  the URL cannot be escaped and parsed (only http and https with a
 *        host are accepted, at most 2083 characters); nothing is sent
 *   -12  the exchange failed: the host cannot be resolved or connected, a
 *        wait ran out, the HTTP status is neither 200 nor 202, the service
 *        answered with a SOAP Fault, or the answer is not the operation's
 *        response
 *   -13  xGetCustPhoto only: the service sent no photo bytes
 *
 * Other failures (a body that is not well-formed XML, a 202 answer with no
 * body, no memory for the request, an unusable target namespace) are not
 * reported as such: the export answers from the starting values described
 * below.
 *
 * The service's target namespace is "http://tempuri.org/" unless the
 * environment variable SORVANE_TARGET_NAMESPACE names another; it is read at
 * every call.
 */

#if defined(SORVANE_BUILDING)
#define SORVANE_EXTERN __attribute__((visibility("default")))
#else
#define SORVANE_EXTERN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Capacities of the result buffers, terminating NUL included. */
#define SORVANE_BARCODE_BUFFER_SIZE 22
#define SORVANE_DEPT_NAME_BUFFER_SIZE 200
#define SORVANE_DEPT_CODE_BUFFER_SIZE 200

/*
 * NAME xCustStatusFunc()
 *
 * DESCRIPTION
 *
 * Asks for the status of the card holder `outId` with card number `cardNo`.
 * Returns the low 32 bits of the service's status as a signed integer, -11 or
 * -12, or -1 (the starting value) when the answer could not be read.
 */
SORVANE_EXTERN int xCustStatusFunc(const char* url, const char* outId, int cardNo, int appId);

/*
 * NAME xGetCustPhoto()
 *
 * DESCRIPTION
 *
 * Fetches the photo of `outId` and writes it to the file `photoPath`
 * (created with mode 0600, or emptied first), whole, in one write. Returns the
 * number of photo bytes, -11, -12, or -13 when the service sent no photo (no
 * file is created then). A file that cannot be opened is not reported: the
 * result is still the number of bytes received.
 */
SORVANE_EXTERN int xGetCustPhoto(const char* url, const char* outId, const char* photoPath, int appId);

/*
 * NAME xGetOtherCustInfo()
 *
 * DESCRIPTION
 *
 * Fetches the further information of `outId` and copies its barcode into
 * `barcode`: at most SORVANE_BARCODE_BUFFER_SIZE - 1 bytes and a NUL, the text
 * unchanged otherwise; an absent barcode gives an empty text, an answer that
 * could not be read gives " ". Returns 0, -11 or -12 (the buffer is untouched
 * then).
 */
SORVANE_EXTERN int xGetOtherCustInfo(const char* url, const char* outId, char* barcode, int appId);

/*
 * NAME xGetByDeptCode()
 *
 * DESCRIPTION
 *
 * Fetches the department `deptCode` and writes into `result` the first-level
 * name followed by "00" when a second-level name exists, "000" for a third and
 * "000" for a fourth; at most SORVANE_DEPT_CODE_BUFFER_SIZE - 1 bytes and a NUL.
 * Returns 0, -11 or -12 (the buffer is untouched then).
 */
SORVANE_EXTERN int xGetByDeptCode(const char* url, const char* deptCode, char* result, int appId);

/*
 * NAME xGetDeptName()
 *
 * DESCRIPTION
 *
 * Fetches the department name of `outId` into `deptName`, at most
 * SORVANE_DEPT_NAME_BUFFER_SIZE - 1 bytes and a NUL. An absent or empty name
 * leaves the buffer untouched. Returns 1, -11 or -12.
 */
SORVANE_EXTERN int xGetDeptName(const char* url, const char* outId, char* deptName, int appId);

/*
 * NAME xGetDealState()
 *
 * DESCRIPTION
 *
 * Kept for callers that bind it: ignores its arguments, sends nothing and
 * returns -1.
 */
SORVANE_EXTERN int xGetDealState(int unused1, int unused2, int unused3, int unused4);

/* The exports' types, for callers that bind them by name at run time. */
typedef int (*xCustStatusFunc_t)(const char*, const char*, int, int);
typedef int (*xGetCustPhoto_t)(const char*, const char*, const char*, int);
typedef int (*xGetOtherCustInfo_t)(const char*, const char*, char*, int);
typedef int (*xGetByDeptCode_t)(const char*, const char*, char*, int);
typedef int (*xGetDealState_t)(int, int, int, int);
typedef int (*xGetDeptName_t)(const char*, const char*, char*, int);

#ifdef __cplusplus
}
#endif

#endif /* SORVANE_H */
