// Synthesises the game's sounds at build time: the button click and two music loops. Everything is
// rendered into a circular buffer, so a note's tail that runs past the end continues at the start and
// the loop point is seamless. Deterministic: fixed seeds, no clock.
//
//   soundgen <assets folder>   writes music/map1.wav, music/gameplay1.wav and sounds/ui_click.wav
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Note times become sample positions at this rate, and WriteWav stores the same rate in the
// header, so a changed value keeps pitch and tempo intact.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Left and right always have the same length, because size() reports only l while other code
// indexes r with it. Both start at zero since Render and Shaker add into them.
struct Stereo {
    std::vector<double> l, r;
    explicit Stereo(size_t n) : l(n, 0.0), r(n, 0.0) {}
    size_t size() const { return l.size(); }
};

// Small deterministic noise source (xorshift32).
class Noise {
  public:
    // The seed must not be zero: shifts and xors of zero give zero, so Next would return -1 for
    // ever.
    explicit Noise(uint32_t seed) : state_(seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The state runs from 1 to 4294967295, so dividing by 2^31 and subtracting 1 gives values
        // strictly between -1 and 1.
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t state_;
};

// Note 69 is 440 Hz and every 12 steps double the frequency, so 81 gives 880 Hz and 57 gives 220
// Hz.
double MidiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

enum class Timbre { Bell, Pad, Bass, Pluck, Kick };

// Brace lists fill these fields by position, so their order matters. The melody tables give only
// the first three and set volume and pan later.
struct Note {
    double beat;    // start, in beats
    double length;  // in beats
    double midi;
    double volume = 0.2;
    // Must stay within -1 to 1, because Render takes square roots of 1 - pan and 1 + pan.
    double pan = 0;  // -1 left ... 1 right
};

// One note into the circular buffer.
void Render(Stereo& out, Timbre timbre, const Note& n, double samplesPerBeat) {
    const double f = MidiToHz(n.midi);
    const double hold = n.length * samplesPerBeat / kRate;  // seconds the key is held
    double release = 0.08, total = hold + release;
    switch (timbre) {
        case Timbre::Bell:
            // The bell's decay ignores how long the key is held; the note length only sets how
            // many samples are computed. The pluck works the same way.
            total = hold + 1.6;
            break;
        case Timbre::Pad:
            release = 0.9;
            total = hold + release;
            break;
        case Timbre::Bass:
            release = 0.12;
            total = hold + release;
            break;
        case Timbre::Pluck:
            total = hold + 0.7;
            break;
        case Timbre::Kick:
            // A kick lasts 0.35 s whatever the note's length, and its pitch comes from the sweep
            // below instead of the note's midi value.
            total = 0.35;
            break;
    }
    const size_t start = static_cast<size_t>(std::llround(n.beat * samplesPerBeat));
    const size_t count = static_cast<size_t>(total * kRate);
    // Constant-power panning: the squares of the two gains add up to volume squared, so a note
    // keeps its loudness wherever it sits. A pan of 0.25 gives factors of about 0.61 left and 0.79
    // right.
    const double gl = n.volume * std::sqrt((1.0 - n.pan) / 2.0),
                 gr = n.volume * std::sqrt((1.0 + n.pan) / 2.0);
    // Only the kick uses this. Its frequency changes from sample to sample, so the phase has to be
    // summed step by step; the fixed-pitch timbres can compute theirs straight from t.
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = 0, s = 0;
        switch (timbre) {
            case Timbre::Bell: {
                // The 6 ms ramp starts the note at zero, which avoids a click at the onset. The
                // overtones below fade faster than the fundamental, so the tone gets purer as it
                // rings.
                env = std::min(1.0, t / 0.006) * std::exp(-t / 0.55);
                const double w = 2 * kPi * f * t;
                s = std::sin(w) + 0.28 * std::sin(2 * w) * std::exp(-t / 0.25) +
                    0.08 * std::sin(3 * w) * std::exp(-t / 0.12);
                break;
            }
            case Timbre::Pad: {
                const double attack = std::min(1.0, t / 0.45);
                // Stays at 1 while the key is held, then falls in a straight line to 0 over the
                // release. Squaring it below softens the end: halfway through the release, 0.5
                // becomes 0.25.
                const double fall = t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release);
                env = attack * attack * fall * fall;
                // The slow term shifts the phase of one voice only, by up to 0.35 radians over a
                // five-second cycle, so the beating between the two voices is not perfectly
                // regular.
                const double w = 2 * kPi * f * t, slow = 0.35 * std::sin(2 * kPi * 0.2 * t);
                // Two slightly detuned soft voices, a few quiet harmonics.
                s = 0.5 * (std::sin(w * 1.0015 + slow) + std::sin(w * 0.9985)) + 0.12 * std::sin(2 * w) +
                    0.04 * std::sin(3 * w);
                break;
            }
            case Timbre::Bass: {
                const double attack = std::min(1.0, t / 0.012);
                // Gives the note a short accent: the level starts at 1 and settles towards 0.65
                // while the key is held.
                const double body = 0.65 + 0.35 * std::exp(-t / 0.18);
                const double fall = t < hold ? 1.0 : std::max(0.0, 1.0 - (t - hold) / release);
                env = attack * body * fall;
                const double w = 2 * kPi * f * t;
                s = std::sin(w) + 0.25 * std::sin(2 * w) + 0.06 * std::sin(3 * w);
                break;
            }
            case Timbre::Pluck: {
                env = std::min(1.0, t / 0.004) * std::exp(-t / 0.22);
                const double w = 2 * kPi * f * t;
                // A rounded triangle: odd harmonics falling fast.
                s = std::sin(w) - std::sin(3 * w) / 9.0 * std::exp(-t / 0.08) +
                    std::sin(5 * w) / 25.0 * std::exp(-t / 0.04);
                break;
            }
            case Timbre::Kick: {
                env = std::min(1.0, t / 0.002) * std::exp(-t / 0.09);
                // The pitch drops from 115 Hz towards 45 Hz; after 0.03 s it is about 71 Hz.
                const double hz = 45.0 + 70.0 * std::exp(-t / 0.03);
                phase += 2 * kPi * hz / kRate;
                s = std::sin(phase);
                break;
            }
        }
        // This wrap makes the loop seamless. In Map1 the last bell starts at beat 30 and is held
        // to the end of beat 32, so its 1.6 s tail, about 70560 samples, lands at the start of the
        // buffer.
        const size_t at = (start + i) % out.size();
        out.l[at] += s * env * gl;
        out.r[at] += s * env * gr;
    }
}

// Short filtered-noise ticks (a soft shaker) at the given beats.
void Shaker(Stereo& out, const std::vector<double>& beats, double samplesPerBeat, double volume,
            Noise& noise) {
    for (double beat : beats) {
        const size_t start = static_cast<size_t>(std::llround(beat * samplesPerBeat));
        double low = 0;
        for (size_t i = 0; i < static_cast<size_t>(0.05 * kRate); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double x = noise.Next();
            // A one-pole low-pass that moves 35% of the way to each new sample; subtracting it
            // from the input leaves the high part.
            low += (x - low) * 0.35;
            const double high = x - low;  // keeps the hiss, drops the rumble
            const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.018);
            const size_t at = (start + i) % out.size();
            // The left side is a little quieter, which places the shaker slightly right of centre.
            out.l[at] += high * env * volume * 0.8;
            out.r[at] += high * env * volume;
        }
    }
}

// A ping-pong echo, settled over several turns of the loop so that it wraps like everything else.
void Echo(Stereo& s, size_t delayLeft, size_t delayRight, double feedback, double mix) {
    const size_t n = s.size();
    std::vector<double> wl(n, 0.0), wr(n, 0.0);
    // On the first pass, positions near the start look back into a wet buffer whose end is still
    // silent. Later passes find the previous pass's tail there.
    for (int pass = 0; pass < 6; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            // Adding n before subtracting keeps the unsigned index from going below zero, and the
            // inner remainder allows delays longer than the loop. With n = 940800 and a delay of
            // 22050, i = 0 reads sample 918750.
            const size_t jl = (i + n - delayLeft % n) % n, jr = (i + n - delayRight % n) % n;
            wl[i] = feedback * (s.r[jl] * 0.5 + wr[jl]);
            wr[i] = feedback * (s.l[jr] * 0.5 + wl[jr]);
        }
    }
    // The wet signal is mixed in only after the passes are done, because they read the dry signal
    // from s; mixing earlier would feed echoes back in as new input.
    for (size_t i = 0; i < n; ++i) {
        s.l[i] += mix * wl[i];
        s.r[i] += mix * wr[i];
    }
}

void Normalize(Stereo& s, double peak) {
    // The tiny starting value avoids a division by zero, so a silent buffer stays silent.
    double max = 1e-9;
    for (size_t i = 0; i < s.size(); ++i)
        max = std::max({max, std::fabs(s.l[i]), std::fabs(s.r[i])});
    // One gain for both channels keeps the stereo balance. A peak of 1.8 with a target of 0.45
    // gives 0.25; quiet input is raised in the same way.
    const double k = peak / max;
    for (size_t i = 0; i < s.size(); ++i) {
        s.l[i] *= k;
        s.r[i] *= k;
    }
}

// Channels must be 1 or 2: the header stores the number as given, but the sample loop writes two
// values for anything other than 1. A failure to create the folder throws, while a failed open or
// write returns false.
bool WriteWav(const std::filesystem::path& file, const Stereo& s, int channels) {
    std::filesystem::create_directories(file.parent_path());
    const uint32_t frames = static_cast<uint32_t>(s.size());
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    std::vector<uint8_t> bytes;
    // Bytes are written lowest first, as WAV requires, whatever the byte order of the build
    // machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    // Counts everything after this field: 4 bytes for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header, plus the samples.
    u32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    // Format 1 is uncompressed PCM.
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(kRate);
    u32(kRate * static_cast<uint32_t>(channels) * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(dataBytes);
    auto sample = [&](double v) {
        // Clamping comes first so that an out-of-range value saturates instead of wrapping to the
        // opposite sign. 1.0 becomes 32767 and -1.0 becomes -32767.
        const long q = std::lround(std::clamp(v, -1.0, 1.0) * 32767.0);
        u16(static_cast<uint16_t>(static_cast<int16_t>(q)));
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (channels == 1) {
            sample((s.l[i] + s.r[i]) / 2);
        } else {
            sample(s.l[i]);
            sample(s.r[i]);
        }
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Both tracks build their arpeggios from pad[0] to pad[2], so a chord needs at least three pad
// notes.
struct Chord {
    std::vector<double> pad;  // midi notes of the held chord
    double bass;
};

// The chord held as a soft pad over `length` beats, its notes spread across the stereo field.
void Pad(Stereo& out, const Chord& ch, double beat, double length, double volume, double spread, double spb) {
    // Three notes land at -spread, 0 and +spread. A further note would go to twice the spread,
    // which must still be a valid pan.
    for (size_t i = 0; i < ch.pad.size(); ++i)
        Render(out, Timbre::Pad, {beat, length, ch.pad[i], volume, spread * (static_cast<double>(i) - 1)},
               spb);
}

// The home screen: calm, C major, 90 beats a minute, eight bars (21.3 s).
Stereo Map1() {
    const double spb = kRate * 60.0 / 90.0;  // 29400 samples a beat
    const int bars = 8;
    Stereo out(static_cast<size_t>(spb * 4 * bars));
    const Chord C{{60, 64, 67}, 48}, Em{{59, 64, 67}, 40}, Am{{57, 60, 64}, 45}, F{{57, 60, 65}, 41},
        G{{59, 62, 67}, 43};
    // One chord for each bar, so the list must have at least as many entries as there are bars.
    const std::vector<Chord> progression{C, Em, Am, F, C, G, F, G};
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& ch = progression[static_cast<size_t>(bar)];
        const double b0 = bar * 4.0;
        // Held for 3.7 beats plus a 0.9 s release (1.35 beats), each chord fades out under the
        // start of the next one.
        Pad(out, ch, b0, 3.7, 0.10, 0.4, spb);
        Render(out, Timbre::Bass, {b0, 1.8, ch.bass, 0.30, 0}, spb);
        // Odd-numbered bars, counting from 0, answer with the fifth and the others with the
        // octave: bar 0 goes from 48 to 60, bar 1 from 40 to 47.
        Render(out, Timbre::Bass, {b0 + 2, 1.8, ch.bass + (bar % 2 ? 7 : 12), 0.22, 0}, spb);
        // A quiet rolling arpeggio of the chord, an octave up.
        const double arp[8] = {ch.pad[0] + 12, ch.pad[1] + 12, ch.pad[2] + 12, ch.pad[1] + 12,
                               ch.pad[0] + 12, ch.pad[1] + 12, ch.pad[2] + 12, ch.pad[2] + 5};
        // Eight half-beat steps fill the bar. The C chord gives 72, 76, 79, 76, 72, 76, 79, 72.
        for (int k = 0; k < 8; ++k)
            Render(out, Timbre::Pluck, {b0 + 0.5 * k, 0.4, arp[k], 0.045, -0.5}, spb);
    }
    // Beats count from the start of the loop, so bar n begins at beat 4n.
    const std::vector<Note> melody{
        {0, 1, 76},    {1, 1, 79},      {2, 1.5, 81}, {3.5, 0.5, 79},  // C
        {4, 1.5, 76},  {5.5, 0.5, 74},  {6, 2, 76},                    // Em
        {8, 1, 72},    {9, 1, 76},      {10, 1, 81},  {11, 1, 84},     // Am
        {12, 2, 81},   {14, 1, 79},     {15, 1, 76},                   // F
        {16, 1.5, 79}, {17.5, 0.5, 76}, {18, 1, 74},  {19, 1, 72},     // C
        {20, 1.5, 74}, {21.5, 0.5, 76}, {22, 2, 74},                   // G
        {24, 1, 72},   {25, 1, 69},     {26, 1, 72},  {27, 1, 74},     // F
        {28, 1.5, 76}, {29.5, 0.5, 74}, {30, 2, 67},                   // G, back to the top
    };
    // Takes a copy, because the table is const and the shared volume and pan are filled in here.
    for (Note n : melody) {
        n.volume = 0.20;
        n.pan = 0.25;
        Render(out, Timbre::Bell, n, spb);
    }
    // The echo reads the finished mix, so it follows all rendering, and it can raise the peak, so
    // Normalize comes last. The delays are 22050 samples on the left and 29400 on the right.
    Echo(out, static_cast<size_t>(spb * 0.75), static_cast<size_t>(spb * 1.0), 0.35, 0.55);
    Normalize(out, 0.45);
    return out;
}

// The game: livelier, A minor, 105 beats a minute, twelve bars (27.4 s), with a soft pulse.
Stereo Gameplay1() {
    const double spb = kRate * 60.0 / 105.0;  // 25200 samples a beat
    const int bars = 12;
    Stereo out(static_cast<size_t>(spb * 4 * bars));
    const Chord Am{{57, 60, 64}, 45}, F{{53, 57, 60}, 41}, C{{55, 60, 64}, 48}, G{{55, 59, 62}, 43},
        E{{56, 59, 64}, 40};
    const std::vector<Chord> progression{Am, F, C, G, Am, F, C, G, F, G, Am, E};
    // Created once outside the loop so that the ticks keep varying from bar to bar; the fixed seed
    // still makes every build the same.
    Noise noise(0x5eed1234u);
    for (int bar = 0; bar < bars; ++bar) {
        const Chord& ch = progression[static_cast<size_t>(bar)];
        const double b0 = bar * 4.0;
        Pad(out, ch, b0, 3.8, 0.07, 0.5, spb);
        // Bass in eighths, the octave on the off-beats.
        for (int k = 0; k < 8; ++k)
            Render(out, Timbre::Bass,
                   {b0 + 0.5 * k, 0.35, ch.bass + (k % 2 ? 12 : 0), k % 2 ? 0.16 : 0.24, 0}, spb);
        // Four notes played twice in each bar; the Am chord gives 69, 76, 84, 76.
        const double arp[4] = {ch.pad[0] + 12, ch.pad[2] + 12, ch.pad[1] + 24, ch.pad[2] + 12};
        for (int k = 0; k < 8; ++k)
            Render(out, Timbre::Pluck, {b0 + 0.5 * k, 0.3, arp[k % 4], 0.05, 0.55}, spb);
        Render(out, Timbre::Kick, {b0, 0.25, 36, 0.38, 0}, spb);
        Render(out, Timbre::Kick, {b0 + 2, 0.25, 36, 0.30, 0}, spb);
        // The ticks fall halfway between the beats, away from the kicks on the first and third
        // beat.
        Shaker(out, {b0 + 0.5, b0 + 1.5, b0 + 2.5, b0 + 3.5}, spb, 0.05, noise);
    }
    const std::vector<Note> melody{
        {0, 0.5, 69},  {0.5, 0.5, 72},  {1, 1, 76},     {2, 0.5, 74},    {2.5, 0.5, 72}, {3, 1, 69},  // Am
        {4, 1, 72},    {5, 0.5, 69},    {5.5, 0.5, 72}, {6, 2, 74},                                   // F
        {8, 1, 76},    {9, 0.5, 79},    {9.5, 0.5, 76}, {10, 1, 74},     {11, 1, 72},                 // C
        {12, 1.5, 74}, {13.5, 0.5, 76}, {14, 1, 74},    {15, 1, 67},                                  // G
        {16, 0.5, 69}, {16.5, 0.5, 72}, {17, 1, 76},    {18, 1, 79},     {19, 1, 76},                 // Am
        {20, 1.5, 81}, {21.5, 0.5, 79}, {22, 1, 76},    {23, 1, 72},                                  // F
        {24, 0.5, 74}, {24.5, 0.5, 76}, {25, 1, 79},    {26, 1, 76},     {27, 1, 74},                 // C
        {28, 2, 74},   {30, 1, 67},     {31, 1, 69},                                                  // G
        {32, 1, 72},   {33, 1, 69},     {34, 0.5, 72},  {34.5, 0.5, 74}, {35, 1, 76},                 // F
        {36, 1, 74},   {37, 1, 67},     {38, 1, 74},    {39, 1, 76},                                  // G
        {40, 1.5, 76}, {41.5, 0.5, 74}, {42, 1, 72},    {43, 1, 69},                                  // Am
        {44, 1, 71},   {45, 1, 76},     {46, 1, 74},    {47, 1, 71},  // E, back to the top
    };
    for (Note n : melody) {
        n.volume = 0.17;
        n.pan = -0.2;
        Render(out, Timbre::Pluck, n, spb);
        // A faint bell an octave higher doubles each melody note, adding shimmer to the pluck.
        Render(out, Timbre::Bell, {n.beat, n.length, n.midi + 12, 0.035, -0.2}, spb);
    }
    Echo(out, static_cast<size_t>(spb * 0.75), static_cast<size_t>(spb * 0.5), 0.3, 0.4);
    Normalize(out, 0.45);
    return out;
}

// The button click: a short, soft, slightly woody tick.
Stereo Click() {
    // About 1984 samples. This sound is played once, not looped, so it is written directly without
    // wrapping.
    Stereo out(static_cast<size_t>(0.045 * kRate));
    Noise noise(0xc11c4u);
    double low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double attack = std::min(1.0, t / 0.0008);
        const double env = attack * std::exp(-t / 0.007);
        const double tone =
            std::sin(2 * kPi * 1320 * t) * 0.7 + std::sin(2 * kPi * 2640 * t) * 0.15 * std::exp(-t / 0.003);
        // Here the smoothed part of the noise is kept, unlike in Shaker, which gives a duller
        // knock. It dies away within a few milliseconds, before the tone does.
        low += (noise.Next() - low) * 0.2;
        const double tick = low * attack * std::exp(-t / 0.0015);
        out.l[i] = out.r[i] = (tone * env + tick * 0.6);
    }
    // Silence at both ends: no click of its own when it starts or stops.
    const size_t fade = static_cast<size_t>(0.004 * kRate);
    for (size_t i = 0; i < fade; ++i) {
        const double k = static_cast<double>(i) / static_cast<double>(fade);
        out.l[out.size() - 1 - i] *= k;
        out.r[out.size() - 1 - i] *= k;
    }
    Normalize(out, 0.4);
    return out;
}

}  // namespace

// Returns 0 on success, 1 when a file could not be written and 2 for wrong arguments.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen <assets folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    // Both channels of the click are identical, so averaging them to mono loses nothing.
    bool ok = WriteWav(root / "sounds" / "ui_click.wav", Click(), 1);
    // The call stands before ok, so this file is still attempted after an earlier one failed; the
    // other order would skip it.
    ok = WriteWav(root / "music" / "map1.wav", Map1(), 2) && ok;
    ok = WriteWav(root / "music" / "gameplay1.wav", Gameplay1(), 2) && ok;
    if (!ok) {
        std::fprintf(stderr, "soundgen: cannot write under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
