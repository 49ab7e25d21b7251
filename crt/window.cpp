// The console window's life: unit start, the display settings of KELMAR.INI, creating and
// sizing the window, its procedure, the right-button magnifier, clipboard, calendar and clock,
// closing, and what is left behind when the program ends another way.
#include "platform/window/window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "crt/console.h"
#include "crt/crt.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/os/profile.h"
#include "platform/window/held_input.h"
#include "speech/config.h"

namespace {

constexpr char kClassName[] = "KmWinCrt";
constexpr char kIniName[] = "KELMAR.INI";
constexpr std::size_t kSettingCapacity = 80;
constexpr std::size_t kCaptionLimit = 79;
// The cell sizes a user may set, in pixels: beyond them no font is made and nothing is drawn.
constexpr SettingRange kFontWidthRange{4, 64, "pixels"};
constexpr SettingRange kFontHeightRange{8, 128, "pixels"};

std::string ReadSetting(const char* section, const char* key, const char* defaultValue,
                        std::size_t capacity = kSettingCapacity) {
    return plat::GetProfileString(section, key, defaultValue, capacity, kIniName);
}

// "S" (sim) as the first letter, in either case.
bool FirstLetterIsS(const std::string& value) {
    return !value.empty() && std::toupper(static_cast<unsigned char>(value[0])) == 'S';
}

// Comma-separated colour codes; parsing stops after the first entry that is not a clean number.
void ParseColourMap(const std::string& value, std::array<std::uint8_t, 16>& map) {
    std::string rest = value + ",";
    for (std::size_t entry = 0; entry < map.size(); ++entry) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string::npos) return;
        const ConfigNumber number = ConfigDecimal(rest.substr(0, comma));
        map[entry] = static_cast<std::uint8_t>(number.value);
        if (!number.valid) return;
        rest.erase(0, comma + 1);
    }
}

int ReadColourCode(const char* key, const char* defaultValue, int whenEmpty) {
    const std::string value = ReadSetting("VIDEO", key, defaultValue);
    return value.empty() ? whenEmpty : static_cast<int>(ConfigDecimal(value).value);
}

int ReadBrailleModeSetting() {
    const std::string value = ReadSetting("BRAILLE", "MODO", "0");
    if (value.empty()) return 0;
    const int mode = static_cast<unsigned char>(value[0]) & 3;
    return mode == 3 ? 1 : mode;
}

// One character only; a factor of 0 (from "0" or "8") would divide by zero in the magnifier.
int ReadZoomFactor() {
    const std::string value = ReadSetting("VIDEO", "AMPLIF", "2", 2);
    const int factor = value.empty() ? 0 : static_cast<unsigned char>(value[0]) & 7;
    return factor == 0 ? 2 : factor;
}

// Missing or empty: a size proportional to the work area, but never so large that the grid
// would not fit it (13 pixels a column on a 1024-pixel screen would hide column 80). A size the
// user set is kept as set, within what a font can be made at.
int ReadFontSize(const char* key, int workAreaSize, int referenceSize, int referenceFont,
                 int largest, const SettingRange& range) {
    const std::string value = ReadSetting("VIDEO", key, "");
    if (!value.empty())
        return static_cast<int>(HeldSetting("VIDEO", key, value, ConfigDecimal(value), range));
    return std::max(0, std::min(workAreaSize * referenceFont / referenceSize, largest));
}

void CreateConsoleFont(const WindowSettings& settings) {
    ConsoleWindow& con = TheConsole();
    con.fontFace = settings.fontFace.substr(0, 79);
    con.fontWidth = settings.fontWidth;
    con.fontHeight = settings.fontHeight;
    con.font =
        plat::CreateFont(con.fontHeight, con.fontWidth, con.fontWeight, con.fontFace.c_str());
}

void ApplySettings(const WindowSettings& settings) {
    ConsoleWindow& con = TheConsole();
    con.colourMap = settings.colourMap;
    con.fixedColours = settings.fixedColours;
    con.scrollByCopy = settings.scrollByCopy;
    con.maximise = settings.maximise;
    con.currentAttribute = settings.attribute;
    con.configuredBrailleMode = settings.brailleMode;
    con.zoomFactor = settings.zoomFactor;
}

void ComputeOuterSize() {
    ConsoleWindow& con = TheConsole();
    const plat::FontMetrics m = plat::GetFontMetrics(con.font);
    const int frameWidth = plat::SystemMetric(plat::Metric::FrameWidth);
    const int frameHeight = plat::SystemMetric(plat::Metric::FrameHeight);
    con.outerWidth = 2 * frameWidth + kScreenColumns * m.averageWidth;
    con.outerHeight = 2 * frameHeight + kScreenRows * (m.height + m.externalLeading) +
                      plat::SystemMetric(plat::Metric::CaptionHeight);
    con.textOverhang = m.overhang;
}

void AnswerSizeLimits(plat::MinMaxInfo* info) {
    ConsoleWindow& con = TheConsole();
    const plat::FontMetrics m = plat::GetFontMetrics(con.font);
    con.cellWidth = std::max(1, m.averageWidth);
    con.cellHeight = std::max(1, m.height + m.externalLeading);
    con.cellAscent = m.ascent;
    if (info == nullptr) return;
    const int frameWidth = plat::SystemMetric(plat::Metric::FrameWidth);
    const int frameHeight = plat::SystemMetric(plat::Metric::FrameHeight);
    const int caption = plat::SystemMetric(plat::Metric::CaptionHeight);
    info->maxWidth =
        std::min(kScreenColumns * con.cellWidth, plat::SystemMetric(plat::Metric::ScreenWidth)) +
        2 * frameWidth;
    info->maxHeight = std::min(caption + kScreenRows * con.cellHeight,
                               plat::SystemMetric(plat::Metric::ScreenHeight)) +
                      2 * frameHeight;
    info->minTrackWidth = 2 * frameWidth + 16 * con.cellWidth;
    info->minTrackHeight = 2 * frameHeight + 4 * con.cellHeight + caption;
    info->maxTrackWidth = info->maxWidth;
    info->maxTrackHeight = info->maxHeight;
}

// ---- magnifier ----

void ShowZoomedView(int x, int y) {
    ConsoleWindow& con = TheConsole();
    const int f = std::max(1, con.zoomFactor);
    const int left = std::max(0, x - x / f);
    const int top = std::max(0, y - y / f);
    const plat::Rect source{left, top, left + con.outerWidth / f, top + con.outerHeight / f};
    plat::ShowCaptureStretched(con.window, source,
                               plat::Rect{0, 0, con.outerWidth, con.outerHeight});
}

// While the zoomed view shows, the caret is hidden (it would stand at its unmagnified place) and
// nothing is drawn over the view; what is written meanwhile is in the planes, and the repaint at
// release shows it.
void StartZoom(plat::LParam point) {
    ConsoleWindow& con = TheConsole();
    if (con.zooming) return;
    if (!plat::CaptureClient(con.window, con.outerWidth, con.outerHeight)) return;
    con.zooming = true;
    HideInputCaret();
    ShowZoomedView(plat::PointX(point), plat::PointY(point));
}

void EndZoom() {
    ConsoleWindow& con = TheConsole();
    if (!con.zooming) return;
    con.zooming = false;
    plat::ReleaseCapture(con.window);
    plat::InvalidateRect(con.window, nullptr, true);
    RestoreInputCaret();
}

// The window was resized: the font is made anew for cells that fill the client area, so that
// the whole grid stays visible at the largest size that fits.
void RescaleFont(int clientWidth, int clientHeight) {
    ConsoleWindow& con = TheConsole();
    const int width = clientWidth / kScreenColumns, height = clientHeight / kScreenRows;
    if (width <= 0 || height <= 0) return;
    if (width == con.cellWidth && height == con.cellHeight) return;
    const plat::FontHandle font =
        plat::CreateFont(height, width, con.fontWeight, con.fontFace.c_str());
    if (font == 0) return;
    const plat::FontMetrics m = plat::GetFontMetrics(font);
    if (m.averageWidth == con.cellWidth && m.height + m.externalLeading == con.cellHeight) {
        plat::DeleteFont(font);  // the backend's cells do not scale (a terminal)
        return;
    }
    if (con.font != 0) plat::DeleteFont(con.font);
    con.font = font;
    con.fontWidth = width;
    con.fontHeight = height;
    AnswerSizeLimits(nullptr);
    con.outerWidth = clientWidth;
    con.outerHeight = clientHeight;
    con.textOverhang = m.overhang;
    RestoreInputCaret();
    plat::InvalidateRect(con.window, nullptr, true);
}

// The program's file name (not its whole path), from the file system's UTF-8.
std::string ProgramCaption() {
    const std::string path = plat::ProgramPath();
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return plat::Utf8ToCp1252(name).substr(0, kCaptionLimit);
}

void HandleDestroy() {
    ConsoleWindow& con = TheConsole();
    ReleasePlanes();
    con.cursorX = 0;
    con.cursorY = 0;
    plat::PostQuitMessage(0);
    con.open = false;
}

plat::LResult ConsoleWindowProc(plat::WindowHandle window, std::uint32_t id, plat::WParam wparam,
                                plat::LParam lparam) {
    ConsoleWindow& con = TheConsole();
    // Creation-time messages arrive before CreateWindow returns the handle.
    con.window = window;
    switch (id) {
        case plat::kMsgCreate:
            AllocatePlanes();
            return 0;
        case plat::kMsgDestroy:
            HandleDestroy();
            return 0;
        case plat::kMsgGetMinMaxInfo:
            AnswerSizeLimits(reinterpret_cast<plat::MinMaxInfo*>(lparam));
            return 0;
        case plat::kMsgPaint:
            // Painting now would erase the zoomed view; its end repaints the whole window.
            if (!con.zooming) PaintConsole(window);
            return 0;
        case plat::kMsgSize:
            if (con.zooming) EndZoom();
            RescaleFont(plat::PointX(lparam), plat::PointY(lparam));
            return 0;
        case plat::kMsgSetFocus:
            HandleFocusGained();
            return 0;
        case plat::kMsgKillFocus:
            HandleFocusLost();
            return 0;
        case plat::kMsgClose: {
            CloseConsole();
        }
        case plat::kMsgKeyDown:
        case plat::kMsgSysKeyDown:
            if (HandleKeyDown(static_cast<std::uint32_t>(wparam), id == plat::kMsgSysKeyDown)) {
                return 0;
            }
            break;
        case plat::kMsgKeyUp:
            if (HandleKeyUp(static_cast<std::uint32_t>(wparam))) return 0;
            break;
        case plat::kMsgChar:
            if (HandleCharacter(static_cast<std::uint8_t>(wparam))) return 0;
            break;
        case plat::kMsgRButtonDown:
            StartZoom(lparam);
            return 0;
        case plat::kMsgMouseMove:
            if (con.zooming) ShowZoomedView(plat::PointX(lparam), plat::PointY(lparam));
            return 0;
        case plat::kMsgRButtonUp:
            EndZoom();
            return 0;
        case plat::kMsgWaveBlockDone:
            if (con.waveDone != nullptr) {
                con.waveDone(wparam, lparam);
                return 0;
            }
            break;
        default:
            break;
    }
    return plat::DefaultWindowProc(window, id, wparam, lparam);
}

// Left on screen when the program ends by any way other than CloseConsole.
void ConsoleExitHook(int /*exitCode*/) {
    ConsoleWindow& con = TheConsole();
    StopTone();
    if (con.open) {
        FlushConsoleOutput();
        plat::SetWindowCaption(con.window, "Programa terminado");
        plat::EnableCloseMenuItem(con.window, true);
        con.breakKeyEnabled = false;
        plat::SetWindowProc(con.window, plat::DefaultWindowProc);
    }
    con.ended = true;
}

bool TakeScreenSnapshot(plat::ScreenSnapshot& out) {
    const ConsoleWindow& con = TheConsole();
    if (!con.planesEverAllocated) return false;
    for (int row = 0; row < kScreenRows; ++row) {
        std::memcpy(out.chars[row], &con.screenChars[row * kScreenColumns], kScreenColumns);
    }
    out.cursorColumn = con.cursorX + 1;
    out.cursorRow = con.cursorY + 1;
    return true;
}

}  // namespace

// Never destroyed: the end-of-program hook, which may run from atexit after main has returned,
// still dumps and closes it, and it was built after that handler was registered.
ConsoleWindow& TheConsole() {
    static ConsoleWindow* console = new ConsoleWindow;
    return *console;
}

WindowSettings ReadWindowSettings() {
    WindowSettings s;
    for (std::size_t i = 0; i < s.colourMap.size(); ++i)
        s.colourMap[i] = static_cast<std::uint8_t>(i);
    ParseColourMap(ReadSetting("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"),
                   s.colourMap);
    s.fixedColours = FirstLetterIsS(ReadSetting("VIDEO", "CORESFIXAS", "N"));
    s.scrollByCopy = FirstLetterIsS(ReadSetting("VIDEO", "LENTO", "N"));
    const int background = ReadColourCode("CORFUNDO", "0", 0);
    const int foreground = ReadColourCode("CORLETRA", "15", 7);
    s.attribute = static_cast<std::uint8_t>((background * 16) | foreground);
    s.brailleMode = ReadBrailleModeSetting();
    s.zoomFactor = ReadZoomFactor();
    s.fontFace = ReadSetting("VIDEO", "FONTE", "Lucida Console");
    const plat::Rect work = plat::WorkArea();
    const int width = work.right - work.left, height = work.bottom - work.top;
    const int frameWidth = plat::SystemMetric(plat::Metric::FrameWidth);
    const int frameHeight = plat::SystemMetric(plat::Metric::FrameHeight);
    const int caption = plat::SystemMetric(plat::Metric::CaptionHeight);
    s.fontWidth = ReadFontSize("LARGURALETRA", width, 1024, 13,
                               (width - 2 * frameWidth) / kScreenColumns, kFontWidthRange);
    s.fontHeight =
        ReadFontSize("ALTURALETRA", height, 734, 28,
                     (height - 2 * frameHeight - caption) / kScreenRows, kFontHeightRange);
    const std::string corner = ReadSetting("VIDEO", "CANTOTELA", "SIM");
    s.maximise = !corner.empty() && !FirstLetterIsS(corner);
    return s;
}

void OpenConsoleWindow() {
    ConsoleWindow& con = TheConsole();
    if (con.open || con.ended) return;
    const WindowSettings settings = ReadWindowSettings();
    ApplySettings(settings);
    CreateConsoleFont(settings);
    ComputeOuterSize();
    const plat::WindowHandle window = plat::CreateWindow(
        kClassName, con.windowCaption.c_str(), con.outerWidth, con.outerHeight, con.maximise);
    if (window == 0 || !con.open) {
        std::fprintf(stderr, "Erro: a janela do console nao pode ser aberta\n");
        plat::ExitProcess(255);
    }
    con.window = window;
    // The key queue keeps its 64 codes; what is typed or pasted beyond them waits in the backend
    // until codes are read, instead of being dropped.
    plat::SetInputRoom([] { return kKeyQueueCapacity - TheConsole().keyCount; });
    plat::UpdateWindow(window);
    SetBrailleMode(con.configuredBrailleMode);
}

void CloseConsole() {
    ConsoleWindow& con = TheConsole();
    if (con.open) {
        FlushConsoleOutput();
        while (KeyAvailable()) ReadKeyCode();
        if (con.font != 0) plat::DeleteFont(con.font);
        con.font = 0;
        plat::SetWindowProc(con.window, plat::DefaultWindowProc);
        plat::DestroyWindow(con.window);
        ReleasePlanes();
        con.open = false;
        plat::SetInputRoom(nullptr);
    }
    // Nothing may bring the window back while the other units end.
    con.ended = true;
    plat::ExitProcess(0);
}

void CopyToClipboard(const char* text) {
    if (text == nullptr) return;
    plat::SetClipboardText(text);
}

void PasteFromClipboard(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return;
    std::string text;
    bool has = false;
    if (!plat::GetClipboardText(text, has)) return;
    if (!has) {
        buffer[0] = 0;
        return;
    }
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), text.size() + 1);
    std::memcpy(buffer, text.data(), n - 1);
    buffer[n - 1] = 0;
}

CalendarDate ReadCalendarDate() {
    const plat::LocalTime now = plat::Now();
    return CalendarDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint16_t>(now.month),
                        static_cast<std::uint16_t>(now.day),
                        static_cast<std::uint16_t>(now.dayOfWeek)};
}

ClockTime ReadClockTime() {
    const plat::LocalTime now = plat::Now();
    return ClockTime{static_cast<std::uint16_t>(now.hour), static_cast<std::uint16_t>(now.minute),
                     static_cast<std::uint16_t>(now.second),
                     static_cast<std::uint16_t>(now.millisecond / 10)};
}

int ConsoleWindowHandle() {
    return TheConsole().window;
}

void SetWaveDoneHandler(WaveDoneHandler handler) {
    TheConsole().waveDone = handler;
}

void StartKmCrtUnit() {
    ConsoleWindow& con = TheConsole();
    con.brailleMode = 0;
    con.zooming = false;
    con.zoomFactor = 2;
    for (std::size_t i = 0; i < con.colourMap.size(); ++i) {
        con.colourMap[i] = static_cast<std::uint8_t>(i);
    }
    plat::RegisterWindowClass(kClassName, ConsoleWindowProc, plat::Colour{0, 0, 0});
    BindConsoleStreams();
    con.windowCaption = ProgramCaption();
    plat::SetScreenSnapshotSource(TakeScreenSnapshot);
    plat::AddExitHook(ConsoleExitHook);
}
