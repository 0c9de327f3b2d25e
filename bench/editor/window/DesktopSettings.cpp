/*
 * Packs two desktop settings into one byte block and publishes it on an X11 window that owns the
 * settings selection. The constructor does all of this, stopping early when no display opens or
 * the selection already has an owner. Display and window stay open until the destructor, since the
 * selection lasts only as long as its owner window.
 */
#include "DesktopSettings.h"

// X11 headers define names (None, Bool, Status) that clash with JUCE's, so they stay in
// this file, which includes nothing of JUCE.
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The XSETTINGS wire format, little-endian: a header, then one record per setting.
class SettingsBytes
{
public:
    void addString (const std::string& name, const std::string& value)
    {
        addHead (stringType, name);
        addCard32 ((std::uint32_t) value.size());
        addPadded (value);
        ++count;
    }

    void addInteger (const std::string& name, std::int32_t value)
    {
        addHead (integerType, name);
        addCard32 ((std::uint32_t) value);
        ++count;
    }

    std::vector<unsigned char> finish() const
    {
        std::vector<unsigned char> bytes{ littleEndianOrder, 0, 0, 0 };
        appendCard32 (bytes, 0); // serial
        appendCard32 (bytes, count);
        bytes.insert (bytes.end(), records.begin(), records.end());
        return bytes;
    }

private:
    static constexpr unsigned char littleEndianOrder = 0, integerType = 0, stringType = 1;

    static void appendCard32 (std::vector<unsigned char>& bytes, std::uint32_t value)
    {
        // Low byte first, to match the order byte that opens the block: 13 becomes 13, 0, 0, 0.
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back ((unsigned char) (value >> shift));
    }

    void addCard32 (std::uint32_t value)
    {
        appendCard32 (records, value);
    }

    void addPadded (const std::string& text)
    {
        records.insert (records.end(), text.begin(), text.end());

        // Padding by the total size works because every text starts on a multiple of 4: the 13
        // characters of Net/ThemeName gain three zeros, the 7 of Adwaita one.
        while (records.size() % 4 != 0)
            records.push_back (0);
    }

    void addHead (unsigned char type, const std::string& name)
    {
        records.push_back (type);
        records.push_back (0);
        // The length leaves out the padding and has two bytes, so it can express at most 65535.
        records.push_back ((unsigned char) name.size());
        records.push_back ((unsigned char) (name.size() >> 8));
        addPadded (name);
        addCard32 (0); // last-change serial
    }

    std::vector<unsigned char> records;
    std::uint32_t count = 0;
};
}

struct DesktopSettings::Connection
{
    Display* display = nullptr;
    Window owner = 0;
};

DesktopSettings::DesktopSettings()
    : connection (std::make_unique<Connection>())
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return;

    connection->display = display;
    const auto selection = XInternAtom (display, "_XSETTINGS_S0", False);

    // The owner window stays 0, so isPublished() gives false and the destructor only closes the
    // display.
    if (XGetSelectionOwner (display, selection) != 0)
        return;

    SettingsBytes settings;
    settings.addString ("Net/ThemeName", "Adwaita");
    settings.addInteger ("Gdk/WindowScalingFactor", 1);
    const auto bytes = settings.finish();

    const auto settingsAtom = XInternAtom (display, "_XSETTINGS_SETTINGS", False);
    connection->owner = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    // Written before the selection is claimed, so that a client that finds the owner also finds
    // the settings.
    XChangeProperty (display, connection->owner, settingsAtom, settingsAtom, 8, PropModeReplace, bytes.data(), (int) bytes.size());
    XSetSelectionOwner (display, selection, connection->owner, CurrentTime);
    // Xlib buffers requests; this waits until the server has handled them, so other connections
    // can see the selection from here on.
    XSync (display, False);
}

DesktopSettings::~DesktopSettings()
{
    if (connection->display == nullptr)
        return;

    if (connection->owner != 0)
        XDestroyWindow (connection->display, connection->owner);

    XCloseDisplay (connection->display);
}

bool DesktopSettings::isPublished() const noexcept
{
    return connection->owner != 0;
}
