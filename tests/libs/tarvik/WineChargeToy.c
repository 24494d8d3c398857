/*
 * The tests' own Windows charging program, run under Wine: an amount box, a
 * default button "收费(&S)" whose handler empties the box (as real charging
 * programs do once they have taken the amount) and a "取消(&C)" button. It
 * prints what each button did, when its window is activated and deactivated,
 * and the amount box's focus and text, on standard output, for the tests to
 * wait on.
 */
#include <windows.h>

#include <stdio.h>

enum { AmountBox = 1001, ChargeButton = 1002, CancelButton = 1003 };

static void Say(const char* what, const WCHAR* text)
{
    char utf8[512] = "";
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, NULL, NULL);
    printf(*utf8 ? "%s %s\n" : "%s\n", what, utf8);
    fflush(stdout);
}

static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    /* The amount box's focus and text, said for the tests, which wait for them as they type. */
    if (message == WM_COMMAND && LOWORD(wParam) == AmountBox) {
        WCHAR amount[256] = L"";
        GetDlgItemTextW(window, AmountBox, amount, 256);
        if (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)
            Say(HIWORD(wParam) == EN_SETFOCUS ? "focus" : "blur", L"");
        else if (HIWORD(wParam) == EN_CHANGE)
            Say("amount", amount);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        WCHAR amount[256] = L"";
        GetDlgItemTextW(window, AmountBox, amount, 256);
        if (LOWORD(wParam) == ChargeButton) {
            Say("charged", amount);
            SetDlgItemTextW(window, AmountBox, L"");
        } else if (LOWORD(wParam) == CancelButton) {
            Say("cancelled", amount);
        }
        return 0;
    }
    /* Said for the tests, which type into the window only once it is active. */
    if (message == WM_ACTIVATE) {
        const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
        Say(LOWORD(wParam) == WA_INACTIVE ? "inactive" : "active", L"");
        return result;
    }
    /* As a dialog answers IsDialogMessage: Enter in the amount box presses 收费. */
    if (message == DM_GETDEFID)
        return MAKELRESULT(ChargeButton, DC_HASDEFID);
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

static HWND Control(HWND parent, const WCHAR* type, const WCHAR* text, DWORD style, int x, int id)
{
    return CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, x, 20, 100, 30, parent,
                           (HMENU)(INT_PTR)id, GetModuleHandleW(NULL), NULL);
}

int main(void)
{
    WNDCLASSW type = {0};
    type.lpfnWndProc = Procedure;
    type.hInstance = GetModuleHandleW(NULL);
    type.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    type.lpszClassName = L"WineChargeToy";
    RegisterClassW(&type);
    HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, L"WineChargeToy", L"收费台", WS_OVERLAPPED | WS_CAPTION |
                                  WS_SYSMENU | WS_VISIBLE, 100, 100, 400, 120, NULL, NULL, type.hInstance, NULL);
    HWND box = Control(window, L"Edit", L"", WS_BORDER | ES_AUTOHSCROLL, 20, AmountBox);
    Control(window, L"Button", L"收费(&S)", BS_DEFPUSHBUTTON, 140, ChargeButton);
    Control(window, L"Button", L"取消(&C)", BS_PUSHBUTTON, 260, CancelButton);
    SetFocus(box);
    printf("shown\n");
    fflush(stdout);
    MSG message;
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
