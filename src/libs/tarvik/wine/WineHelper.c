/*
 * The helper program that the charging-software monitor runs inside a Windows
 * program's Wine prefix, talking to the monitor over its standard output only.
 *
 *   tarvik-wine-helper.exe watch PROGRAM TITLE BUTTON:AMOUNT...
 *   (tarvik-wine-helper32.exe, the same built for 32-bit programs, alike)
 *     finds the top-level window of PROGRAM (the .exe's file name) titled
 *     TITLE (both texts as below; "-" for TITLE: any title), hooks its GUI thread with the hook library beside
 *     this program and prints a line per press of a bound button (the button's
 *     and the amount box's Win32 control identifiers), for as long as it runs;
 *     a window that closes is looked for again, so a restarted program is
 *     watched again.
 *   tarvik-wine-helper.exe pick X Y
 *     prints the control at that screen point and ends.
 *
 * Texts are UTF-8 written as hexadecimal digits ("-" when empty), so that a
 * line is always whole words:
 *   watching WINDOW             the window was found and its thread hooked
 *   lost                        it closed
 *   press WINDOW BUTTON FOCUSED FOUND CAPTION AMOUNT
 *   control ID ROLE PROGRAM TITLE TEXT
 *   none REASON
 *   error REASON
 *
 * It only reads: it never sends the program input, never writes into its
 * controls and never changes its windows.
 */
#include "WinePress.h"

#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

#define SEARCH_TIMER 1
/* How often the window is looked for while it is not there. */
#define SEARCH_EVERY_MS 250
#define MAX_BINDINGS 64

typedef struct Watch {
    WCHAR program[MAX_PATH];
    WCHAR title[TARVIK_CAPTION_CHARS * 2];
    BOOL anyTitle;
    HWND helper;
    HWND window;
    HHOOK hook;
    HMODULE hookLibrary;
    HOOKPROC hookProc;
} Watch;

static Watch g_watch;

static void WriteLine(const char* line)
{
    DWORD written = 0;
    const DWORD size = (DWORD)strlen(line);
    /* The monitor is gone once its end of the pipe is: so is the reason to run. */
    if (!WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, size, &written, NULL) || written != size)
        ExitProcess(0);
}

/* Appends " " and text as UTF-8 in hexadecimal digits. */
static void AppendText(char* line, size_t size, const WCHAR* text)
{
    char utf8[TARVIK_AMOUNT_CHARS * 4];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    size_t at = strlen(line);
    if (at + 2 < size)
        line[at++] = ' ';
    if (bytes <= 1) {
        snprintf(line + at, size - at, "-");
        return;
    }
    for (int i = 0; i < bytes - 1 && at + 3 < size; ++i, at += 2)
        snprintf(line + at, size - at, "%02x", (unsigned char)utf8[i]);
    line[at] = '\0';
}

static void Fail(const char* reason)
{
    char line[512];
    snprintf(line, sizeof line, "error %s\n", reason);
    WriteLine(line);
    ExitProcess(1);
}

/* Hexadecimal digits of UTF-8 back to text; "-" is the empty text. */
static BOOL DecodeText(const char* hex, WCHAR* text, int chars)
{
    char utf8[TARVIK_AMOUNT_CHARS * 4];
    const size_t digits = strcmp(hex, "-") == 0 ? 0 : strlen(hex);
    if (digits % 2 != 0 || digits / 2 >= sizeof utf8)
        return FALSE;
    for (size_t i = 0; i < digits / 2; ++i) {
        unsigned value = 0;
        if (sscanf(hex + 2 * i, "%2x", &value) != 1)
            return FALSE;
        utf8[i] = (char)value;
    }
    utf8[digits / 2] = '\0';
    return MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, chars) > 0;
}

/* The file name of the program that owns window, lower-case; empty when unknown. */
static void ProgramOf(HWND window, WCHAR* name, DWORD chars)
{
    DWORD pid = 0;
    name[0] = L'\0';
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process)
        return;
    WCHAR path[MAX_PATH];
    DWORD size = MAX_PATH;
    if (QueryFullProcessImageNameW(process, 0, path, &size)) {
        const WCHAR* base = wcsrchr(path, L'\\');
        base = base ? base + 1 : path;
        lstrcpynW(name, base, (int)chars);
        CharLowerW(name);
    }
    CloseHandle(process);
}

static BOOL CALLBACK MatchWindow(HWND window, LPARAM found)
{
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER))
        return TRUE;
    WCHAR text[TARVIK_CAPTION_CHARS * 2];
    if (!g_watch.anyTitle) {
        GetWindowTextW(window, text, TARVIK_CAPTION_CHARS * 2);
        if (wcscmp(text, g_watch.title) != 0)
            return TRUE;
    }
    ProgramOf(window, text, TARVIK_CAPTION_CHARS * 2);
    if (lstrcmpiW(text, g_watch.program) != 0)
        return TRUE;
    *(HWND*)found = window;
    return FALSE;
}

static void Lose(void)
{
    if (g_watch.hook)
        UnhookWindowsHookEx(g_watch.hook);
    g_watch.hook = NULL;
    g_watch.window = NULL;
    RemovePropW(g_watch.helper, TARVIK_PROP_THREAD);
    RemovePropW(g_watch.helper, TARVIK_PROP_WINDOW);
    WriteLine("lost\n");
}

static void Search(void)
{
    if (g_watch.window) {
        if (IsWindow(g_watch.window))
            return;
        Lose();
    }
    HWND found = NULL;
    EnumWindows(MatchWindow, (LPARAM)&found);
    if (!found)
        return;
    const DWORD thread = GetWindowThreadProcessId(found, NULL);
    SetPropW(g_watch.helper, TARVIK_PROP_THREAD, (HANDLE)(UINT_PTR)thread);
    SetPropW(g_watch.helper, TARVIK_PROP_WINDOW, found);
    g_watch.hook = SetWindowsHookExW(WH_CALLWNDPROC, g_watch.hookProc, g_watch.hookLibrary, thread);
    if (!g_watch.hook)
        Fail("the program's thread cannot be hooked (a program of another word size than this helper's?)");
    g_watch.window = found;
    char line[64];
    snprintf(line, sizeof line, "watching %llu\n", (unsigned long long)(UINT_PTR)found);
    WriteLine(line);
}

static void Pressed(const COPYDATASTRUCT* data)
{
    if (data->dwData != TARVIK_COPYDATA_PRESS || data->cbData != sizeof(TarvikWinePress))
        return;
    TarvikWinePress press;
    CopyMemory(&press, data->lpData, sizeof press);
    if ((HWND)(UINT_PTR)press.window != g_watch.window)
        return;
    press.caption[TARVIK_CAPTION_CHARS - 1] = L'\0';
    press.amount[TARVIK_AMOUNT_CHARS - 1] = L'\0';
    char line[(TARVIK_CAPTION_CHARS + TARVIK_AMOUNT_CHARS) * 8 + 128];
    snprintf(line, sizeof line, "press %llu %u %u %u", (unsigned long long)press.window, press.buttonId,
             press.focused ? 1u : 0u, press.amountFound ? 1u : 0u);
    AppendText(line, sizeof line, press.caption);
    AppendText(line, sizeof line, press.amount);
    strcat(line, "\n");
    WriteLine(line);
}

static LRESULT CALLBACK HelperProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        Pressed((const COPYDATASTRUCT*)lParam);
        return TRUE;
    }
    if (message == WM_TIMER && wParam == SEARCH_TIMER) {
        Search();
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

/* The hook library lies beside this program. */
static void LoadHookLibrary(void)
{
    WCHAR path[MAX_PATH];
    const DWORD size = GetModuleFileNameW(NULL, path, MAX_PATH);
    WCHAR* slash = wcsrchr(path, L'\\');
    const WCHAR name[] = L"" TARVIK_HOOK_LIBRARY;
    if (size == 0 || size >= MAX_PATH || !slash || (size_t)(slash - path) + ARRAYSIZE(name) >= MAX_PATH)
        Fail("the helper's own folder is not known");
    wcscpy(slash + 1, name);
    g_watch.hookLibrary = LoadLibraryW(path);
    if (!g_watch.hookLibrary)
        Fail(TARVIK_HOOK_LIBRARY " cannot be loaded");
    g_watch.hookProc = (HOOKPROC)(void*)GetProcAddress(g_watch.hookLibrary, "TarvikCallWndProc");
    if (!g_watch.hookProc)
        Fail(TARVIK_HOOK_LIBRARY " has no hook procedure");
}

static int RunWatch(int argc, char** argv)
{
    if (argc < 5)
        Fail("usage: watch PROGRAM TITLE BUTTON:AMOUNT...");
    if (!DecodeText(argv[2], g_watch.program, MAX_PATH) ||
        !DecodeText(argv[3], g_watch.title, TARVIK_CAPTION_CHARS * 2))
        Fail("the program or the title is not valid");
    g_watch.anyTitle = strcmp(argv[3], "-") == 0;
    LoadHookLibrary();
    WNDCLASSW type = {0};
    type.lpfnWndProc = HelperProcedure;
    type.hInstance = GetModuleHandleW(NULL);
    type.lpszClassName = TARVIK_HELPER_CLASS;
    RegisterClassW(&type);
    g_watch.helper = CreateWindowW(TARVIK_HELPER_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, type.hInstance, NULL);
    if (!g_watch.helper)
        Fail("the helper's window cannot be made");
    for (int i = 4; i < argc && i < 4 + MAX_BINDINGS; ++i) {
        unsigned button = 0, amount = 0;
        if (sscanf(argv[i], "%u:%u", &button, &amount) != 2 || button == 0 || button > 0xffff || amount == 0)
            Fail("a binding is not BUTTON:AMOUNT");
        WCHAR name[32];
        swprintf(name, 32, TARVIK_PROP_AMOUNT, button);
        SetPropW(g_watch.helper, name, (HANDLE)(UINT_PTR)amount);
    }
    SetTimer(g_watch.helper, SEARCH_TIMER, SEARCH_EVERY_MS, NULL);
    Search();
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

/* Named as the accessibility bus names them, so that the picker treats both alike. */
static const WCHAR* RoleOf(HWND control)
{
    WCHAR type[64];
    GetClassNameW(control, type, 64);
    if (lstrcmpiW(type, L"Edit") == 0)
        return L"text";
    if (lstrcmpiW(type, L"Button") == 0) {
        const LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
        if (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON)
            return L"push button";
    }
    return NULL;
}

static void PickNone(const WCHAR* reason)
{
    char line[512] = "none";
    AppendText(line, sizeof line, reason);
    strcat(line, "\n");
    WriteLine(line);
}

static int RunPick(int argc, char** argv)
{
    if (argc != 4)
        Fail("usage: pick X Y");
    const POINT at = {atol(argv[2]), atol(argv[3])};
    const HWND control = WindowFromPoint(at);
    const HWND window = control ? GetAncestor(control, GA_ROOT) : NULL;
    const WCHAR* role = control ? RoleOf(control) : NULL;
    if (!control || control == window) {
        PickNone(L"the Windows program shows no control at that point");
        return 0;
    }
    if (!role || GetDlgCtrlID(control) <= 0) {
        PickNone(L"the control at that point is neither a push button nor an edit box with an identifier");
        return 0;
    }
    WCHAR program[MAX_PATH], title[TARVIK_CAPTION_CHARS], text[TARVIK_AMOUNT_CHARS];
    ProgramOf(window, program, MAX_PATH);
    GetWindowTextW(window, title, TARVIK_CAPTION_CHARS);
    /* WM_GETTEXT, which the program's thread answers: it is busy only for that. */
    SendMessageTimeoutW(control, WM_GETTEXT, TARVIK_AMOUNT_CHARS, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, NULL);
    text[TARVIK_AMOUNT_CHARS - 1] = L'\0';
    char line[(MAX_PATH + TARVIK_CAPTION_CHARS + TARVIK_AMOUNT_CHARS) * 8 + 128];
    snprintf(line, sizeof line, "control %d", GetDlgCtrlID(control));
    AppendText(line, sizeof line, role);
    AppendText(line, sizeof line, program);
    AppendText(line, sizeof line, title);
    AppendText(line, sizeof line, text);
    strcat(line, "\n");
    WriteLine(line);
    return 0;
}

int main(int argc, char** argv)
{
    if (argc >= 2 && strcmp(argv[1], "watch") == 0)
        return RunWatch(argc, argv);
    if (argc >= 2 && strcmp(argv[1], "pick") == 0)
        return RunPick(argc, argv);
    Fail("usage: watch PROGRAM TITLE BUTTON:AMOUNT... | pick X Y");
    return 1;
}
