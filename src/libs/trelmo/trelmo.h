/*
 * trelmo.h: the C interface of the card reader library.
 *
 * One reader per process: RWD_Open opens it and every other call works on it.
 * Arguments are 32-bit integers or pointers to caller memory; every call returns
 * a 32-bit integer. Texts are NUL-terminated UTF-8.
 *
 * Order of calls: SetFirstRwd, SetCompCardType, SetSysWorkMode, then RWD_Open
 * until it returns 0 (opening an open reader returns 0 as well); then FindCard,
 * followed for a new card by ReadAllCustomerInfo; RWD_Close at the end or before
 * opening again.
 */
#ifndef TRELMO_H
#define TRELMO_H

#include <stddef.h>
#include <stdint.h>

#if defined(TRELMO_BUILDING)
#define TRELMO_EXTERN __attribute__((visibility("default")))
#else
#define TRELMO_EXTERN
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Card status of a card in use; any other value means reported lost. */
#define RWD_CARD_STATUS_NORMAL 241

/* FindCard result of a card whose deduction first needs GetSamTermId. */
#define RWD_CARD_KIND_SAM 8

/* Purses of ReadEPinfo. */
#define RWD_PURSE_ACCOUNT 1
#define RWD_PURSE_SUBSIDY 2

/* Capacities, terminator included, of the texts of RWD_CUSTINFO. */
#define RWD_CARDTEXT_SIZE 21
#define RWD_NAME_SIZE 21
#define RWD_OUTID_SIZE 21
#define RWD_IDCARDNO_SIZE 19
#define RWD_BARCODE_SIZE 21
#define RWD_ERRORTEXT_SIZE 128
/* Size of the text area that the caller points the 19 texts into. */
#define RWD_CUSTINFO_TEXT_AREA 417

/*
 * The reader's work mode, passed to SetSysWorkMode with mode 1. The library
 * reads it during the call only.
 */
typedef struct RWD_SYSWORKMODE {
    int32_t Addr0;
    int32_t Addr1;
    int32_t Addr2;
    int32_t Reserved[14];   /* each 255 */
    int32_t CardMode;       /* card key scheme, 0 to 2 */
    int32_t Zero;           /* always 0 */
    int32_t SysID;
    const char* RegCode;    /* registration code, at most 63 characters */
    const char* SiteDigits; /* six decimal digits */
} RWD_SYSWORKMODE;

/*
 * The holder's record on the card. The caller zeroes it and points every text
 * field into a zeroed text area of RWD_CUSTINFO_TEXT_AREA bytes of its own, at
 * the offset given beside the field; the library writes at most the capacity
 * given there, terminator included.
 */
typedef struct RWD_CUSTINFO {
    int32_t Reserved0[2];
    int32_t IdentFlag;      /* 0 or 2: the card can serve identification */
    int32_t Reserved12;
    int32_t CustomerID;
    int32_t CardNo;
    int32_t CardStatus;     /* RWD_CARD_STATUS_NORMAL or reported lost */
    int32_t Reserved28;
    int32_t MedicalType;    /* 0 public-funded, 1 self-paid, other none */
    int32_t CardSeq;
    int32_t Reserved40;
    int32_t Amount;         /* cents */
    int32_t Reserved48[4];
    char* CardText;         /* area 0, 21 bytes: passed back to the write calls */
    int32_t Reserved68[3];
    char* Text80;           /* area 21, 7 bytes */
    char* Text84;           /* area 28, 63 bytes */
    char* Text88;           /* area 91, 7 bytes */
    char* Text92;           /* area 98, 21 bytes */
    char* Text96;           /* area 119, 9 bytes */
    int32_t Reserved100[2];
    char* Text108;          /* area 128, 16 bytes */
    int32_t Reserved112[3];
    char* Text124;          /* area 144, 5 bytes */
    int32_t Reserved128;
    char* Name;             /* area 149, 21 bytes */
    char* OutID;            /* area 170, 21 bytes: student or staff number */
    char* IDCardNo;         /* area 191, 19 bytes */
    char* Barcode;          /* area 210, 21 bytes: library barcode */
    char* Text148;          /* area 231, 11 bytes */
    char* Text152;          /* area 242, 7 bytes */
    char* Text156;          /* area 249, 7 bytes */
    char* Text160;          /* area 256, 11 bytes */
    char* Text164;          /* area 267, 11 bytes */
    char* Text168;          /* area 278, 11 bytes */
    char* ErrorText;        /* area 289, 128 bytes: the library's message on failure; after a
                               successful read, what the reader cannot do with the card, or empty */
    int32_t Reserved176[2];
} RWD_CUSTINFO;

/* The records are exchanged byte for byte with the maker's 32-bit library. */
#if UINTPTR_MAX == 0xffffffffu
#ifdef __cplusplus
#define TRELMO_CHECK(condition, what) static_assert(condition, what)
#else
#define TRELMO_CHECK(condition, what) _Static_assert(condition, what)
#endif
TRELMO_CHECK(sizeof(RWD_SYSWORKMODE) == 88, "RWD_SYSWORKMODE is 88 bytes");
TRELMO_CHECK(offsetof(RWD_SYSWORKMODE, CardMode) == 68, "CardMode at 68");
TRELMO_CHECK(offsetof(RWD_SYSWORKMODE, SysID) == 76, "SysID at 76");
TRELMO_CHECK(offsetof(RWD_SYSWORKMODE, RegCode) == 80, "RegCode at 80");
TRELMO_CHECK(offsetof(RWD_SYSWORKMODE, SiteDigits) == 84, "SiteDigits at 84");
TRELMO_CHECK(sizeof(RWD_CUSTINFO) == 184, "RWD_CUSTINFO is 184 bytes");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, IdentFlag) == 8, "IdentFlag at 8");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, CustomerID) == 16, "CustomerID at 16");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, CardNo) == 20, "CardNo at 20");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, CardStatus) == 24, "CardStatus at 24");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, MedicalType) == 32, "MedicalType at 32");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, CardSeq) == 36, "CardSeq at 36");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Amount) == 44, "Amount at 44");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, CardText) == 64, "CardText at 64");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Text80) == 80, "Text80 at 80");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Text108) == 108, "Text108 at 108");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Text124) == 124, "Text124 at 124");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Name) == 132, "Name at 132");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, OutID) == 136, "OutID at 136");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, IDCardNo) == 140, "IDCardNo at 140");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Barcode) == 144, "Barcode at 144");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, Text168) == 168, "Text168 at 168");
TRELMO_CHECK(offsetof(RWD_CUSTINFO, ErrorText) == 172, "ErrorText at 172");
#undef TRELMO_CHECK
#endif

/* Which of several readers to use first. */
TRELMO_EXTERN int32_t SetFirstRwd(int32_t firstRwd);

/* The card type combination the reader accepts. */
TRELMO_EXTERN int32_t SetCompCardType(int32_t compType);

/* Sets the work mode (mode 1 with the record above). */
TRELMO_EXTERN int32_t SetSysWorkMode(int32_t mode, RWD_SYSWORKMODE* workMode);

/* Opens the reader. Returns 0 when the reader is open, else not open. */
TRELMO_EXTERN int32_t RWD_Open(void);

/*
 * Looks for a card. Above 0: a card is present, its serial number is written
 * and the result is its card type (RWD_CARD_KIND_SAM needs GetSamTermId before
 * a deduction). 0: no card. Below 0: the reader is gone (unplugged, its
 * service stopped); the caller closes it and opens it again.
 */
TRELMO_EXTERN int32_t FindCard(uint32_t* serial);

/* Fills the record of the card found. 0 = filled; else ErrorText says why. */
TRELMO_EXTERN int32_t ReadAllCustomerInfo(RWD_CUSTINFO* info);

/*
 * Reads a purse (RWD_PURSE_ACCOUNT or RWD_PURSE_SUBSIDY): balance in cents and
 * transaction count. reserved is preset to 0 by the caller; mode is 1.
 * Returns 0 on success; on failure the ErrorText of the card's record read
 * before may say why (a reader that cannot reach purses at all).
 */
TRELMO_EXTERN int32_t ReadEPinfo(int32_t purse, int32_t* balance, int32_t* count, int32_t* reserved,
                                 int32_t mode);

/* Writes the terminal's 8-byte SAM number into a zeroed buffer. 0 = success. */
TRELMO_EXTERN int32_t GetSamTermId(uint8_t* samNumber);

/*
 * Debits amount cents from the account, respectively subsidy, purse of the card
 * whose card text is given. time is "%Y-%m-%d %H:%M:%S". On success (0) tac
 * receives the card's transaction authentication code and samTradeNo the
 * terminal's trade number. mode is 0.
 */
TRELMO_EXTERN int32_t WriteAccountInfo(int32_t amount, const char* cardText, const char* time, int32_t* tac,
                                       int32_t* samTradeNo, int32_t mode);
TRELMO_EXTERN int32_t WriteSubsidyInfo(int32_t amount, const char* cardText, const char* time, int32_t* tac,
                                       int32_t* samTradeNo, int32_t mode);

/* Sounds the reader's buzzer (300). */
TRELMO_EXTERN int32_t RWD_Beep(int32_t duration);

/* Closes the reader. */
TRELMO_EXTERN int32_t RWD_Close(void);

#ifdef __cplusplus
}
#endif

#endif /* TRELMO_H */
