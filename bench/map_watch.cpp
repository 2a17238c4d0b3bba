// Starts a program and reports the moment its first window of a given title, larger than an icon, is mapped:
// the milliseconds since the start and the processor time the whole process had used by then. It listens to
// the X server rather than asking it again and again, so what the program does after its window shows does
// not count against it.
// Usage: map_watch TITLE PROGRAM [ARGUMENT...]; prints "milliseconds processor-milliseconds pid" and leaves
// the program running.
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::string textProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 256),
                               nullptr),
        &std::free);
    if (!reply)
        return {};
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

long cardinalProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr),
        &std::free);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return -1;
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

/// The processor time of every thread of the process so far, in milliseconds, from the scheduler's own
/// nanosecond account rather than the clock ticks of /proc/PID/stat.
double processorMs(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    DIR* tasks = opendir(folder.c_str());
    if (!tasks)
        return -1;
    double total = 0;
    while (const dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(folder + "/" + entry->d_name + "/schedstat");
        double running = 0;
        if (schedstat >> running)
            total += running;
    }
    closedir(tasks);
    return total / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: map_watch TITLE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const std::string title = argv[1];
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fputs("map_watch: no X display\n", stderr);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t netPid = atom(connection, "_NET_WM_PID");
    // Every window made at the top level is announced here; each is then watched for its own mapping.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootEvents);
    xcb_flush(connection);

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program's own output would mix with the figures.
        const int nothing = open("/dev/null", O_WRONLY);
        dup2(nothing, STDOUT_FILENO);
        dup2(nothing, STDERR_FILENO);
        close(xcb_get_file_descriptor(connection));
        execvp(argv[2], argv + 2);
        std::perror("map_watch: exec");
        _exit(127);
    }

    // Whether `window` is the program's window of the title, mapped, and larger than the tray's icon.
    const auto isTheWindow = [&](xcb_window_t window) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
            &std::free);
        if (!attributes || attributes->map_state == XCB_MAP_STATE_UNMAPPED)
            return false;
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
        if (!geometry || geometry->width <= 48 || geometry->height <= 48)
            return false;
        std::string name = textProperty(connection, window, netName);
        if (name.empty())
            name = textProperty(connection, window, XCB_ATOM_WM_NAME);
        return name == title && cardinalProperty(connection, window, netPid) == pid;
    };
    const std::uint32_t windowEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
        xcb_window_t candidate = XCB_WINDOW_NONE;
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
            xcb_change_window_attributes(connection, created->window, XCB_CW_EVENT_MASK, &windowEvents);
            // Mapped before the watch took hold: looked at now.
            candidate = created->window;
            break;
        }
        case XCB_MAP_NOTIFY:
            candidate = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            break;
        default:
            break;
        }
        if (candidate != XCB_WINDOW_NONE && isTheWindow(candidate)) {
            const double processor = processorMs(pid);
            const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            std::printf("%.0f %.0f %d\n", elapsed, processor, static_cast<int>(pid));
            std::fflush(stdout);
            xcb_disconnect(connection);
            return 0;
        }
    }
    std::fputs("map_watch: the X connection ended\n", stderr);
    kill(pid, SIGTERM);
    return 1;
}
