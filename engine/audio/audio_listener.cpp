/*
 * The static volume and pause calls forward to the AudioSystem of the current engine, which holds
 * both values, while enabling or disabling a listener adds it to or removes it from that system's
 * list.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace engine {

// With no current engine, reads report full volume and not paused, and setters do nothing.
float AudioListener::volume() {
    Engine* e = Engine::Current();
    return e != nullptr ? e->System<AudioSystem>().listenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float volume) {
    if (Engine* e = Engine::Current()) e->System<AudioSystem>().SetListenerVolume(volume);
}

bool AudioListener::pause() {
    Engine* e = Engine::Current();
    return e != nullptr && e->System<AudioSystem>().listenerPaused();
}

void AudioListener::SetPause(bool paused) {
    if (Engine* e = Engine::Current()) e->System<AudioSystem>().SetListenerPaused(paused);
}

void AudioListener::OnEnable() {
    engine().System<AudioSystem>().Add(*this);
}

void AudioListener::OnDisable() {
    if (auto* system = engine().FindSystem<AudioSystem>()) system->Remove(*this);
}

}  // namespace engine
