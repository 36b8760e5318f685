"""Turns a music recipe (bars of notes per voice) into one mixed WAV, note by note with sox.

Every note is rendered to an exact number of samples and fades to zero, and every bar must
hold the same number of beats, so the loop point falls on a bar line at silence.
"""

import os

NOTE_STEPS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
DRUMS = ("k", "s", "h")


class SongError(Exception):
    """A music recipe that is malformed."""


def note_frequency(name):
    """Frequency in Hz of a note such as 'C5', 'F#4' or 'Bb3' (A4 = 440 Hz)."""
    if len(name) < 2 or name[0] not in NOTE_STEPS:
        raise SongError("bad note %r" % name)
    step = NOTE_STEPS[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        step, rest = step + 1, rest[1:]
    elif rest[0] == "b":
        step, rest = step - 1, rest[1:]
    try:
        octave = int(rest)
    except ValueError:
        raise SongError("bad note %r" % name) from None
    midi = 12 * (octave + 1) + step
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def parse_bar(text, beats_per_bar, where):
    """Returns [(pitch, beats)] for one bar written as 'C5:1 E5:0.5 -:0.5 ...'."""
    notes = []
    for token in text.split():
        pitch, sep, beats = token.partition(":")
        if not sep:
            raise SongError("%s: token %r needs pitch:beats" % (where, token))
        try:
            length = float(beats)
        except ValueError:
            raise SongError("%s: bad length in %r" % (where, token)) from None
        if length <= 0:
            raise SongError("%s: length must be positive in %r" % (where, token))
        notes.append((pitch, length))
    total = sum(n[1] for n in notes)
    if abs(total - beats_per_bar) > 1e-9:
        raise SongError("%s: bar holds %g beats, not %g" % (where, total, beats_per_bar))
    return notes


def note_args(instrument, pitch, samples, rate):
    """sox synth arguments for one note that lasts exactly `samples` samples."""
    if pitch == "-":
        return ["trim", "0", "%ds" % samples]
    release = max(1, int(samples * 0.35))
    if instrument == "drums":
        if pitch not in DRUMS:
            raise SongError("drum voice knows k, s, h, not %r" % pitch)
        hit = min(samples, int(rate * {"k": 0.16, "s": 0.12, "h": 0.04}[pitch]))
        body = {"k": ["sine", "140:45"],
                "s": ["whitenoise", "lowpass", "3000", "lowpass", "3000", "highpass", "300"],
                "h": ["whitenoise", "highpass", "6000", "lowpass", "9000"]}[pitch]
        tone = body[:2] if pitch == "k" else body[:1]
        fx = [] if pitch == "k" else body[1:]
        return (["synth", "%ds" % hit] + tone + fx +
                ["fade", "q", "0.001", "%ds" % hit, "%ds" % (hit - 50), "pad", "0", "%ds" % (samples - hit)])
    freq = "%.3f" % note_frequency(pitch)
    attack = "0.004"
    if instrument == "pluck":
        return ["synth", "%ds" % samples, "pluck", freq, "fade", "q", attack, "%ds" % samples, "%ds" % release]
    if instrument in ("square", "triangle", "sine"):
        args = ["synth", "%ds" % samples, instrument, freq]
        if instrument == "square":
            args += ["lowpass", "1500", "lowpass", "1500"]  # two poles leave it buzzing; four read as a soft lead
        return args + ["fade", "q", attack, "%ds" % samples, "%ds" % release]
    raise SongError("unknown instrument %r" % instrument)


def render_song(label, song, work, sox, null_input, rate):
    """Renders every voice of `song` and mixes them; returns the mixed WAV's path."""
    bpm = song.get("bpm")
    beats_per_bar = song.get("beats_per_bar", 4)
    voices = song.get("voices")
    if not isinstance(bpm, (int, float)) or bpm <= 0 or not isinstance(voices, list) or not voices:
        raise SongError("%s: needs a positive bpm and a list of voices" % label)
    beat = rate * 60.0 / bpm
    bar_count = None
    paths, volumes = [], []
    for v, voice in enumerate(voices):
        bars = voice.get("bars", [])
        if bar_count is None:
            bar_count = len(bars)
        if len(bars) != bar_count or not bars:
            raise SongError("%s voice %d: every voice needs the same number of bars" % (label, v))
        note_files = []
        for b, text in enumerate(bars):
            for n, (pitch, beats) in enumerate(parse_bar(text, beats_per_bar, "%s voice %d bar %d" % (label, v, b + 1))):
                samples = beats * beat
                if abs(samples - round(samples)) > 1e-6:
                    raise SongError("%s voice %d bar %d: %g beats is not a whole number of samples at %g bpm"
                                    % (label, v, b + 1, beats, bpm))
                path = os.path.join(work, "%s_v%d_b%d_n%d.wav" % (os.path.splitext(label)[0], v, b, n))
                sox(null_input + [path] + note_args(voice.get("instrument", "sine"), pitch, int(round(samples)), rate))
                note_files.append(path)
        voice_path = os.path.join(work, "%s_v%d.wav" % (os.path.splitext(label)[0], v))
        sox(note_files + [voice_path])
        paths.append(voice_path)
        volumes.append(float(voice.get("volume", 1.0)))
    mixed = os.path.join(work, os.path.splitext(label)[0] + "_mix.wav")
    if len(paths) == 1:
        sox(["-v", "%.3f" % volumes[0], paths[0], mixed])
    else:
        args = ["-m"]
        for p, vol in zip(paths, volumes):
            args += ["-v", "%.3f" % vol, p]
        sox(args + [mixed])
    return mixed
