// SdlGamepads — controller hot-plug and events.
#include "engine/platform/sdl/SdlGamepads.h"

#include "engine/base/Log.h"

namespace zen {

namespace {
// Opens controllers as SDL announces them, keeps their handles in a map by joystick instance id,
// and passes their buttons and axes to the InputSink. start has to succeed first, as it brings up
// the subsystem that sends the events; translate then does the rest, one event at a time. The sink
// calls carry no pad id, so input from several pads arrives as if from one.
constexpr const char* kTag = "Gamepad";
}

// Handles are closed before the subsystem they belong to is shut down.
SdlGamepads::~SdlGamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepads::start() {
    // A repeated call must not take a second reference on the subsystem, since the destructor
    // gives back only one.
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        ZLOG_WARN(kTag, "no gamepad support: %s", SDL_GetError());
        return false;
    }
    started_ = true;
    return true;
}

void SdlGamepads::open(int deviceIndex) {
    // Joysticks for which SDL has no controller mapping are skipped without a log line.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
    if (!pad) {
        ZLOG_WARN(kTag, "cannot open gamepad %d: %s", deviceIndex, SDL_GetError());
        return;
    }
    // The device index is only a position in SDL's current list and shifts as pads come and go.
    // The instance id stays with the pad while it is connected, and the removal event names it, so
    // it is the map key.
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    if (pads_.count(id)) {
        // SDL counts opens of the same device, so this gives back only the extra one and the
        // handle in the map stays valid.
        SDL_GameControllerClose(pad);  // already open (the added event repeats a known pad)
        return;
    }
    pads_[id] = pad;
    const char* name = SDL_GameControllerName(pad);
    ZLOG_INFO(kTag, "connected: %s", name ? name : "unnamed pad");
}

// Returns true for each controller event type listed, even if nothing was sent to the sink, so the
// window does not go on to translate it.
bool SdlGamepads::translate(const SDL_Event& event, InputSink& sink) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event `which` is a device index, unlike the removal below, where it is
            // an instance id.
            open(event.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(event.cdevice.which);
            if (it != pads_.end()) {
                // The name is read before the close, as it belongs to the open controller.
                const char* name = SDL_GameControllerName(it->second);
                ZLOG_INFO(kTag, "disconnected: %s", name ? name : "unnamed pad");
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const PadButton button = padButtonFromSdl(event.cbutton.button);
            // Buttons without an engine name are consumed silently.
            if (button != PadButton::Other) sink.padButton(button, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const PadAxis axis = padAxisFromSdl(event.caxis.axis);
            if (axis == PadAxis::Other) return true;
            // Sticks report -32768..32767, triggers 0..32767.
            const float v = static_cast<float>(event.caxis.value) / (event.caxis.value < 0 ? 32768.0f : 32767.0f);
            // Each sign is divided by its own limit, so both ends are reached exactly: -32768
            // gives -1, 32767 gives 1 and -16384 gives -0.5. No dead zone is applied, so the small
            // drift of a resting stick reaches the sink too.
            sink.padAxis(axis, v);
            return true;
        }
        default:
            return false;
    }
}

// Buttons without a case, such as the stick clicks, become Other, which translate does not
// forward.
PadButton padButtonFromSdl(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return PadButton::Other;
    }
}

// An axis added here also gets translate's scaling to -1..1.
PadAxis padAxisFromSdl(Uint8 axis) {
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            return PadAxis::LeftX;
        case SDL_CONTROLLER_AXIS_LEFTY:
            return PadAxis::LeftY;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            return PadAxis::RightX;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            return PadAxis::RightY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            return PadAxis::LeftTrigger;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            return PadAxis::RightTrigger;
        default:
            return PadAxis::Other;
    }
}

}  // namespace zen
