// Synthesises Quelvane's soundtrack ("Embers Turning") into a 16-bit stereo WAVE file.
//
// Everything here is deterministic: fixed seeds, no clock, no input files. The piece is
// 120 BPM in D minor, 44 bars plus a closing chord:
//   bars  0- 7  intro        muffled heartbeat kick, pad swelling in, sparse filtered arpeggio
//   bars  8-15  development  full kick, off-beat bass, hats, shaker, 16th arpeggio
//   bars 16-23  theme        lead motif, claps, rim clicks, tom fills
//   bars 24-29  build        new progression, snare roll, noise riser, filters opening
//   bars 30-37  climax       everything, open hats, harmonised lead, crashes
//   bars 38-41  afterglow    the theme echoes softly, drums thin out
//   bars 42-43  outro        cadence back to D minor while the whole mix fades
//   bar  44     the last chord rings out
//
// Usage: soundtrack OUT.wav
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// Renders a fixed multi-section piece sample by sample in memory and writes it as a 16-bit stereo
// WAVE file. compose fills eight full-length Bus tracks by calling instrument functions, each of
// which synthesises one note or hit and adds it into a bus from its start sample; compose also
// records every kick time. mixDown then walks each sample once: it filters the pad, ducks several
// layers against the recorded kicks, feeds the delay and reverb, removes DC, applies master and
// section gains, and prints a per-section level table. limit trims the loudest peaks and writeWave
// normalises, dithers and writes, so main has to run these four steps in that order.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kBeat = 0.5;          // 120 BPM
constexpr double kBar = 4 * kBeat;
constexpr double kStep = kBeat / 4;    // a sixteenth
constexpr int kBars = 44;
// 3427 * 1152 samples. LAME, writing no Info frame, adds its 576-sample encoder delay and
// pads the rest, so the MP3 holds exactly 3428 frames: 3,949,056 samples per channel.
constexpr long kLength = 3947904;
// Length of the piece in seconds, about 89.52. Bars are 2 s long, so bar 44 starts at 88 s and the
// closing chord rings for about 1.52 s; that is also why the last report section ends at bar
// 44.76.
constexpr double kEnd = double(kLength) / kRate;

// ---------------------------------------------------------------- small tools

// xorshift64* generator; every voice that needs noise owns one with a fixed seed.
struct Rng {
    uint64_t s;
    // Multiplying the seed by a large odd constant and adding another spreads small seeds such as
    // 11 or 101 across the whole 64-bit state.
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    uint64_t next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        // Only the returned value is multiplied; the stored state keeps the plain xorshift result.
        return s * 2685821657736338717ull;
    }
    // Keeps the top 53 bits and scales them into [0, 1), so every value a double can hold in that
    // range is evenly spaced.
    double uni() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1); this is the noise source for every percussive voice.
    double bi() { return uni() * 2.0 - 1.0; }
};

// Equal temperament around A4: 69 gives 440 Hz and 57 gives 220 Hz. Fractional notes act as cent
// offsets; padChord relies on this for its detune.
double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }
double clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }
// Smoothstep: 0 at or before e0, 1 at or after e1, an S-curve in between. e1 must differ from e0.
double smooth(double e0, double e1, double x)
{
    double t = clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
// Rounds to the nearest sample, so negative times give negative indices, which Bus::add then
// ignores.
long toSample(double t) { return std::lround(t * kRate); }
void panGains(double pan, double& gl, double& gr)
{
    // Constant-power pan. Pan 0 gives a = pi/4 and both gains are exactly 1. Pan -1 gives gl =
    // sqrt(2) and gr = 0, so total power stays constant across the range.
    double a = (clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    gl = std::cos(a) * std::sqrt(2.0);
    gr = std::sin(a) * std::sqrt(2.0);
}

// Piecewise-linear automation over bar positions.
struct Curve {
    std::vector<std::pair<double, double>> pts;
    // pts must be non-empty and sorted by bar. Values stay flat beyond either end. When two points
    // share a bar, the division is never reached with a zero span, so near-jumps like 29.9 to 30
    // are allowed. Example: arpCutoff at bar 29.95 gives 3600 + (2400 - 3600) * 0.5 = 3000.
    double at(double bar) const
    {
        if (bar <= pts.front().first) return pts.front().second;
        for (size_t i = 1; i < pts.size(); ++i) {
            if (bar <= pts[i].first) {
                const auto& a = pts[i - 1];
                const auto& b = pts[i];
                double u = (bar - a.first) / (b.first - a.first);
                return a.second + (b.second - a.second) * u;
            }
        }
        return pts.back().second;
    }
};

// A stereo track of the whole piece.
struct Bus {
    std::vector<float> l, r;
    // Every bus is zero-filled for the whole piece, about 15.8 MB per channel. The eight Score
    // buses plus the Mix therefore hold roughly 280 MB.
    Bus() : l(size_t(kLength), 0.0f), r(size_t(kLength), 0.0f) {}
    void add(long i, double vl, double vr)
    {
        // Out-of-range samples are dropped silently. This clips notes that start before 0 (the
        // first pad chord starts at -30 ms) and tails that run past the end.
        if (i >= 0 && i < kLength) {
            l[size_t(i)] += float(vl);
            r[size_t(i)] += float(vr);
        }
    }
};

// Removes the sawtooth's jump at the phase wrap. t is the phase in [0, 1) and dt the per-sample
// increment. Only the sample just after the wrap (rising from -1 toward 0) and the one just before
// it (falling from 1 toward 0) are changed; everywhere else it returns 0.
double polyBlep(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Band-limited sawtooth.
struct Saw {
    double ph = 0.0;
    double tick(double inc)
    {
        // A naive ramp from -1 to 1 minus the correction. The single subtraction below wraps
        // correctly only while inc stays below 1, which every pitch used here satisfies.
        double v = 2.0 * ph - 1.0 - polyBlep(ph, inc);
        ph += inc;
        if (ph >= 1.0) ph -= 1.0;
        return v;
    }
};

// Topology-preserving state-variable filter (low, band and high pass at once).
struct Svf {
    double ic1 = 0, ic2 = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    double lp = 0, bp = 0, hp = 0;
    void set(double fc, double q)
    {
        // Clamping keeps tan() finite and positive. Cutoffs above 0.45 of the sample rate would
        // send g toward infinity.
        fc = clamp(fc, 12.0, 0.45 * kRate);
        double g = std::tan(kPi * fc / kRate);
        // q sets the damping. Higher q lowers k and sharpens the resonance around the cutoff.
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Trapezoidal integration with two states, ic1 and ic2. One input yields low, band and high
    // pass together. set() can be called between runs without resetting these states, which is how
    // callers sweep the cutoff every 16 samples.
    void run(double v0)
    {
        double v3 = v0 - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = v0 - k * v1 - v2;
    }
};

// ---------------------------------------------------------------- harmony

struct Chord {
    // All pitches in this struct are MIDI note numbers.
    int bass;                  // bass note (octave 1-2)
    int padRoot;               // pad's lowest note
    std::array<int, 4> upper;  // pad's upper voices, ascending
};

const Chord kDm9{38, 50, {57, 60, 64, 65}};
const Chord kBbMaj9{34, 46, {57, 60, 62, 65}};
const Chord kFMaj9{41, 53, {55, 57, 60, 64}};
const Chord kC69{36, 48, {55, 57, 62, 64}};
const Chord kGm9{31, 43, {57, 58, 62, 65}};
const Chord kA7sus4{33, 45, {55, 57, 62, 64}};
const Chord kA7{33, 45, {55, 57, 61, 64}};
const Chord kDmAdd9{38, 50, {57, 62, 64, 65}};

struct ChordEvent {
    double beat;    // start
    double beats;   // length
    Chord chord;
};

// Events come out in ascending beat order and cover bars 0 to 44 with no gap. chordAt scans them
// in order, and padChord plays one chord per event.
std::vector<ChordEvent> makeProgression()
{
    std::vector<ChordEvent> ev;
    // One whole-bar (4-beat) event starting at bar b.
    auto bar = [&](int b, const Chord& c) { ev.push_back({b * 4.0, 4.0, c}); };
    auto cycleA = [&](int b) {
        bar(b, kDm9);
        bar(b + 1, kBbMaj9);
        bar(b + 2, kFMaj9);
        bar(b + 3, kC69);
    };
    auto cycleB = [&](int b) {
        bar(b, kDm9);
        bar(b + 1, kBbMaj9);
        bar(b + 2, kGm9);
        // The last bar of cycleB is split into two half-bar events, so chordAt returns a different
        // chord on beats 3 and 4.
        ev.push_back({(b + 3) * 4.0, 2.0, kA7sus4});
        ev.push_back({(b + 3) * 4.0 + 2.0, 2.0, kA7});
    };
    cycleA(0);
    cycleA(4);
    cycleA(8);
    cycleB(12);
    cycleA(16);
    cycleB(20);
    // build
    bar(24, kGm9);
    bar(25, kBbMaj9);
    bar(26, kFMaj9);
    bar(27, kC69);
    bar(28, kGm9);
    ev.push_back({29 * 4.0, 2.0, kA7sus4});
    ev.push_back({29 * 4.0 + 2.0, 2.0, kA7});
    cycleA(30);
    cycleB(34);
    cycleA(38);
    bar(42, kGm9);
    ev.push_back({43 * 4.0, 2.0, kA7sus4});
    ev.push_back({43 * 4.0 + 2.0, 2.0, kA7});
    // The closing chord's length is the ring-out in beats, (kEnd - 88) / 0.5, about 3.04.
    ev.push_back({44 * 4.0, (kEnd - kBars * kBar) / kBeat, kDmAdd9});
    return ev;
}

const Chord& chordAt(const std::vector<ChordEvent>& prog, double beat)
{
    // The 1e-9 tolerance lets beats computed as bar * 4 + step / 4 land in the right event despite
    // rounding. prog must be non-empty; any beat past the end gets the last chord.
    for (const auto& e : prog)
        if (beat >= e.beat - 1e-9 && beat < e.beat + e.beats - 1e-9) return e.chord;
    return prog.back().chord;
}

// ---------------------------------------------------------------- instruments

void kick(Bus& b, double t0, double vel, double tone)
{
    // Static, so all kick calls share one click-noise stream that carries on from hit to hit. The
    // sequence is reproducible only because the calls always come in the same order.
    static Rng rng(11);
    long s0 = toSample(t0);
    double ph = 0.0, y = 0.0;
    // One-pole lowpass coefficient for cutoff `tone`. The intro's 180 Hz gives the muffled
    // heartbeat; 9000 Hz leaves the kick open.
    double c = 1.0 - std::exp(-2.0 * kPi * tone / kRate);
    const long n = toSample(0.45);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The pitch starts at 48 + 120 + 260 = 428 Hz. The fast 4 ms term gives the snap and the
        // 28 ms term the body, and the pitch settles toward 48 Hz.
        double f = 48.0 + 120.0 * std::exp(-t / 0.028) + 260.0 * std::exp(-t / 0.004);
        ph += 2.0 * kPi * f / kRate;
        // 0.8 ms fade-in, full level until 30 ms, then a 140 ms exponential decay.
        double amp = std::min(1.0, t / 0.0008) * (t < 0.03 ? 1.0 : std::exp(-(t - 0.03) / 0.14));
        double click = rng.bi() * std::exp(-t / 0.002) * 0.35;
        // Dividing by tanh(1.7) maps an input of 1 to exactly 1, so saturation adds harmonics
        // without changing the peak.
        double s = std::tanh(1.7 * (std::sin(ph) * amp + click)) / std::tanh(1.7);
        y += c * (s - y);
        // The last 200 samples fade linearly, so cutting the note at 0.45 s does not click.
        double tail = i > n - 200 ? double(n - i) / 200.0 : 1.0;
        b.add(s0 + i, y * vel * tail, y * vel * tail);
    }
}

void bassNote(Bus& b, double t0, double dur, int midi, double vel, double bright)
{
    double f = hz(midi);
    Saw saw;
    Svf flt;
    double ph = 0.0;
    long s0 = toSample(t0);
    // The extra 80 ms holds the release, an 18 ms exponential decay after dur.
    long n = toSample(dur + 0.08);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The cutoff is a multiple of the note frequency that falls from 1.5 + 9.5 * bright to 1.5
        // + 2.5 * bright within about 70 ms. Example: note 38 is about 73.4 Hz, and with bright
        // 0.3 it starts near 319 Hz.
        if (i % 16 == 0) flt.set(f * (1.5 + bright * (2.5 + 7.0 * std::exp(-t / 0.07))), 0.9);
        ph += 2.0 * kPi * f / kRate;
        flt.run(saw.tick(f / kRate));
        double env = smooth(0.0, 0.025, t) * (0.8 + 0.2 * std::exp(-t / 0.15));
        if (t > dur) env *= std::exp(-(t - dur) / 0.018);
        // A sine at the note pitch, with its own phase, gives the body, and the filtered saw adds
        // the edge.
        double s = (0.65 * std::sin(ph) + 0.55 * flt.lp) * env * vel;
        b.add(s0 + i, s, s);
    }
}

// The pad root plus four upper voices, each played by four detuned saws, makes 20 oscillators per
// chord. Each oscillator takes three draws from rng in a fixed order, so changing the voice count
// shifts every later pad's randomness.
void padChord(Bus& b, Rng& rng, double t0, double dur, const Chord& c, double attack, double release,
              double vel)
{
    std::vector<int> notes{c.padRoot};
    notes.insert(notes.end(), c.upper.begin(), c.upper.end());
    const double detune[4] = {-11.0, -4.0, 4.5, 12.0};
    const double pans[4] = {-0.85, -0.3, 0.3, 0.85};
    long s0 = toSample(t0);
    // A tail of five release time constants lets the exponential fall below 1% before the note is
    // cut.
    long n = toSample(dur + release * 5.0);
    for (size_t k = 0; k < notes.size(); ++k) {
        double noteVel = vel * (k == 0 ? 0.8 : 1.0);
        for (int j = 0; j < 4; ++j) {
            Saw saw;
            saw.ph = rng.uni();
            double driftRate = 0.07 + 0.2 * rng.uni();
            double driftPhase = rng.uni() * 2.0 * kPi;
            // Rotating the pan table by note index places each note's four copies differently
            // across the field.
            double pan = pans[(j + int(k)) % 4];
            double gl, gr;
            panGains(pan, gl, gr);
            // The detune values are cents, so dividing by 100 turns them into fractions of a
            // semitone for hz().
            double base = hz(notes[k] + detune[j] / 100.0);
            double inc = base / kRate;
            for (long i = 0; i < n; ++i) {
                double t = double(i) / kRate;
                if (i % 64 == 0) {
                    // A slow ±3 cent drift, recomputed every 64 samples. It runs on absolute time
                    // t0 + t, at a random rate and phase per oscillator.
                    double cents = 3.0 * std::sin(driftPhase + 2.0 * kPi * driftRate * (t0 + t));
                    inc = base * std::pow(2.0, cents / 1200.0) / kRate;
                }
                double env;
                if (t < attack) {
                    // A squared-sine fade-in over `attack` seconds. It reaches 1 exactly at t =
                    // attack.
                    double u = std::sin(0.5 * kPi * t / attack);
                    env = u * u;
                } else {
                    env = 1.0;
                }
                if (t > dur) env *= std::exp(-(t - dur) / release);
                double s = saw.tick(inc) * env * noteVel;
                b.add(s0 + i, s * gl, s * gr);
            }
        }
    }
}

void arpNote(Bus& b, double t0, int midi, double vel, double pan, double cutoff, double decay)
{
    double f = hz(midi);
    Saw a, c;
    // Starting the second saw at a different phase keeps the two from adding into one hard attack.
    c.ph = 0.37;
    Svf fl, fr;
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    // A length of six decay constants leaves the envelope near 0.25% at the cut.
    long n = toSample(decay * 6.0);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        if (i % 16 == 0) {
            // The cutoff opens at six times `cutoff` and closes back to it within about 45 ms,
            // giving each note a pluck.
            double fc = cutoff * (1.0 + 5.0 * std::exp(-t / 0.045));
            fl.set(fc, 1.3);
            fr.set(fc * 1.08, 1.3);
        }
        double env = std::min(1.0, t / 0.002) * std::exp(-t / decay);
        double sa = a.tick(f / kRate);
        // A ratio of 1.0047 is about 8 cents sharp. The left and right filters get opposite mixes
        // of the two saws and cutoffs 8% apart, which widens the stereo image.
        double sc = c.tick(f * 1.0047 / kRate);
        fl.run(0.65 * sa + 0.35 * sc);
        fr.run(0.35 * sa + 0.65 * sc);
        b.add(s0 + i, fl.lp * env * vel * gl, fr.lp * env * vel * gr);
    }
}

void leadNote(Bus& b, double t0, double dur, int midi, int prevMidi, double vel, double pan,
              double bright)
{
    Saw a, c;
    c.ph = 0.5;
    Svf fl;
    double sub = 0.0;
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    long n = toSample(dur + 0.7);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double pitch = midi;
        // Glides from the previous pitch with a 25 ms time constant, but only when prevMidi is
        // positive. playTheme passes -1 for detached notes.
        if (prevMidi > 0) pitch += (prevMidi - midi) * std::exp(-t / 0.025);
        // Vibrato of 0.16 semitone at 5.3 Hz fades in between 0.18 and 0.6 s, so short notes get
        // almost none.
        pitch += 0.16 * smooth(0.18, 0.6, t) * std::sin(2.0 * kPi * 5.3 * t);
        double f = hz(pitch);
        if (i % 16 == 0)
            fl.set(700.0 + bright * 2600.0 + 2200.0 * std::exp(-t / 0.12), 0.9);
        // A sine one octave below the played pitch, following the glide and vibrato.
        sub += 2.0 * kPi * 0.5 * f / kRate;
        // Two saws about ±6 cents apart plus the sub. The sum can reach about 1.3 before the
        // filter.
        double osc = 0.5 * a.tick(f * 1.0035 / kRate) + 0.5 * c.tick(f * 0.9965 / kRate) +
                     0.3 * std::sin(sub);
        fl.run(osc);
        double env = smooth(0.0, 0.014, t) * (0.8 + 0.2 * std::exp(-t / 0.3));
        if (t > dur) env *= std::exp(-(t - dur) / 0.11);
        double s = fl.lp * env * vel;
        b.add(s0 + i, s * gl, s * gr);
    }
}

// Six detuned square partials, the classic metallic base for hats and cymbals.
struct Metal {
    // Phases of the six square partials, kept in [0, 1).
    double ph[6] = {0, 0, 0, 0, 0, 0};
    double tick(double scale)
    {
        static const double kFreqs[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
        double s = 0.0;
        for (int k = 0; k < 6; ++k) {
            // scale multiplies every partial at once; crash uses 2.3 and 2.57 to move the set
            // higher per channel.
            ph[k] += kFreqs[k] * scale / kRate;
            ph[k] -= std::floor(ph[k]);
            s += ph[k] < 0.5 ? 1.0 : -1.0;
        }
        // The average of six ±1 squares, so the output stays within [-1, 1].
        return s / 6.0;
    }
};

void hat(Bus& b, Rng& rng, double t0, double vel, double pan, double decay)
{
    // Each hit gets a fresh Metal at zero phase, so the metallic part of every hat starts the
    // same; only the noise from the shared rng varies.
    Metal m;
    Svf hp, bp;
    hp.set(7200.0, 0.7);
    bp.set(10500.0, 1.2);
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    long n = toSample(decay * 7.0);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double src = 0.6 * m.tick(1.0) + 0.55 * rng.bi();
        hp.run(src);
        // The band pass takes the high-pass output, so both stages shape the same already-thinned
        // source.
        bp.run(hp.hp);
        double env = std::min(1.0, t / 0.0005) * std::exp(-t / decay);
        double s = (0.6 * hp.hp + 0.8 * bp.bp) * env * vel;
        b.add(s0 + i, s * gl, s * gr);
    }
}

void shaker(Bus& b, Rng& rng, double t0, double vel, double pan)
{
    Svf bp;
    bp.set(5600.0, 1.6);
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    long n = toSample(0.2);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        bp.run(rng.bi());
        // 7 ms fade-in, then a 30 ms decay counted from the end of the fade.
        double env = std::min(1.0, t / 0.007) * std::exp(-std::max(0.0, t - 0.007) / 0.03);
        double s = bp.bp * env * vel;
        b.add(s0 + i, s * gl, s * gr);
    }
}

void clap(Bus& b, Rng& rng, double t0, double vel)
{
    Svf bl, br;
    bl.set(1150.0, 1.1);
    br.set(1250.0, 1.1);
    long s0 = toSample(t0);
    long n = toSample(0.9);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Three sharp bursts at 0, 10 and 21 ms, plus a longer 130 ms body from 30 ms. Each
        // channel gets its own noise and a slightly different band, which spreads the clap in
        // stereo.
        double env = 0.0;
        for (double bt : {0.0, 0.010, 0.021})
            if (t >= bt) env += std::exp(-(t - bt) / 0.0055);
        if (t >= 0.03) env += 0.85 * std::exp(-(t - 0.03) / 0.13);
        bl.run(rng.bi());
        br.run(rng.bi());
        b.add(s0 + i, bl.bp * env * vel, br.bp * env * vel);
    }
}

void snare(Bus& b, Rng& rng, double t0, double vel, double bright)
{
    Svf bp;
    // bright moves the noise band from 1800 Hz at 0 to 4300 Hz at 1. The snare roll passes its
    // progress through the build here.
    bp.set(1800.0 + 2500.0 * bright, 0.8);
    long s0 = toSample(t0);
    long n = toSample(0.5);
    double p1 = 0.0, p2 = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The 185 Hz body starts 30% sharp and drops within about 10 ms. The 330 Hz partial stays
        // fixed.
        p1 += 2.0 * kPi * 185.0 * (1.0 + 0.3 * std::exp(-t / 0.01)) / kRate;
        p2 += 2.0 * kPi * 330.0 / kRate;
        bp.run(rng.bi());
        double tone = 0.55 * std::sin(p1) * std::exp(-t / 0.05) + 0.25 * std::sin(p2) * std::exp(-t / 0.03);
        double noise = bp.bp * 1.3 * std::exp(-t / 0.11);
        double s = (tone + noise) * std::min(1.0, t / 0.0007) * vel;
        b.add(s0 + i, s, s);
    }
}

void tom(Bus& b, double t0, double freq, double vel, double pan)
{
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    long n = toSample(1.0);
    double ph = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // Starts at 1.5 times freq and falls to it over about 35 ms; the fill calls use this for a
        // pitched thud.
        ph += 2.0 * kPi * freq * (1.0 + 0.5 * std::exp(-t / 0.035)) / kRate;
        double env = std::min(1.0, t / 0.001) * std::exp(-t / 0.22);
        double s = std::tanh(1.4 * std::sin(ph)) * env * vel;
        b.add(s0 + i, s * gl, s * gr);
    }
}

void rim(Bus& b, Rng& rng, double t0, double vel, double pan)
{
    Svf bp;
    bp.set(3200.0, 2.0);
    double gl, gr;
    panGains(pan, gl, gr);
    long s0 = toSample(t0);
    long n = toSample(0.12);
    double ph = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        ph += 2.0 * kPi * 1650.0 / kRate;
        bp.run(rng.bi());
        // A 1650 Hz tick and 3200 Hz band noise, both gone within a few tens of milliseconds. The
        // 0.12 s length only leaves room for the decay.
        double s = (0.7 * std::sin(ph) * std::exp(-t / 0.01) + 0.6 * bp.bp * std::exp(-t / 0.006)) * vel;
        b.add(s0 + i, s * gl, s * gr);
    }
}

void crash(Bus& b, Rng& rng, double t0, double vel)
{
    Metal ml, mr;
    Svf hl, hr;
    hl.set(4200.0, 0.6);
    hr.set(4600.0, 0.6);
    long s0 = toSample(t0);
    // Six seconds covers the slow 1.6 s component down to about 2%.
    long n = toSample(6.0);
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = std::min(1.0, t / 0.002) * (0.6 * std::exp(-t / 0.25) + 0.4 * std::exp(-t / 1.6));
        hl.run(0.5 * ml.tick(2.3) + rng.bi());
        hr.run(0.5 * mr.tick(2.57) + rng.bi());
        b.add(s0 + i, hl.hp * env * vel, hr.hp * env * vel);
    }
}

// Filtered noise rising from t0 to t1, cut off at t1.
void riser(Bus& b, Rng& rng, double t0, double t1, double vel)
{
    Svf fl, fr;
    long s0 = toSample(t0);
    long n = toSample(t1 - t0);
    for (long i = 0; i < n; ++i) {
        // u runs from 0 toward 1 across the rise. The cutoff sweeps exponentially from 300 Hz to
        // nearly 300 * 28 = 8400 Hz, and the level follows u squared.
        double u = double(i) / n;
        if (i % 16 == 0) {
            double fc = 300.0 * std::pow(28.0, u);
            fl.set(fc, 2.2);
            fr.set(fc * 1.1, 2.2);
        }
        fl.run(rng.bi());
        fr.run(rng.bi());
        // The last 200 samples fade so the cut at t1 does not click. If t1 equals t0, n is 0 and
        // nothing is added.
        double env = u * u * std::min(1.0, double(n - i) / 200.0);
        b.add(s0 + i, fl.bp * env * vel, fr.bp * env * vel);
    }
}

// Deep falling sine that marks a downbeat.
void boom(Bus& b, double t0, double vel)
{
    long s0 = toSample(t0);
    long n = toSample(3.0);
    double ph = 0.0;
    for (long i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        // The pitch falls from 58 Hz to 36 Hz with a 0.4 s time constant.
        ph += 2.0 * kPi * (36.0 + 22.0 * std::exp(-t / 0.4)) / kRate;
        double env = std::min(1.0, t / 0.01) * std::exp(-t / 0.8);
        double s = std::sin(ph) * env * vel;
        b.add(s0 + i, s, s);
    }
}

// ---------------------------------------------------------------- effects

struct Comb {
    std::vector<float> buf;
    size_t idx = 0;
    float store = 0.0f;
    // Reads the sample from one buffer length ago, passes it through a one-pole lowpass (damp is
    // how much old value it keeps) and writes the input plus the scaled feedback. buf must be
    // non-empty before the first run.
    float run(float in, float fb, float damp)
    {
        float out = buf[idx];
        store = out * (1.0f - damp) + store * damp;
        buf[idx] = in + store * fb;
        if (++idx >= buf.size()) idx = 0;
        return out;
    }
};

struct Allpass {
    std::vector<float> buf;
    size_t idx = 0;
    // Uses a fixed 0.5 gain. The output is the delayed value minus the input.
    float run(float in)
    {
        float b = buf[idx];
        buf[idx] = in + b * 0.5f;
        if (++idx >= buf.size()) idx = 0;
        return b - in;
    }
};

// A Schroeder-Moorer hall: eight damped combs and four all-passes per side.
struct Reverb {
    Comb cl[8], cr[8];
    Allpass al[4], ar[4];
    std::vector<float> pre;
    size_t preIdx = 0;
    float fb = 0.84f, damp = 0.3f;
    Reverb()
    {
        const int combs[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        const int aps[4] = {556, 441, 341, 225};
        for (int i = 0; i < 8; ++i) {
            cl[i].buf.assign(size_t(combs[i]), 0.0f);
            // Right-side combs and all-passes are 23 samples longer than the left, so the two
            // channels decorrelate from the same mono input.
            cr[i].buf.assign(size_t(combs[i] + 23), 0.0f);
        }
        for (int i = 0; i < 4; ++i) {
            al[i].buf.assign(size_t(aps[i]), 0.0f);
            ar[i].buf.assign(size_t(aps[i] + 23), 0.0f);
        }
        // A 22 ms pre-delay, 970 samples, before anything enters the combs.
        pre.assign(size_t(toSample(0.022)), 0.0f);
    }
    void run(double in, double& ol, double& orr)
    {
        float x = pre[preIdx];
        // Scales the mono input down hard because the eight combs add together and feed back at
        // 0.84.
        pre[preIdx] = float(in * 0.015);
        if (++preIdx >= pre.size()) preIdx = 0;
        float l = 0.0f, r = 0.0f;
        for (int i = 0; i < 8; ++i) {
            l += cl[i].run(x, fb, damp);
            r += cr[i].run(x, fb, damp);
        }
        for (int i = 0; i < 4; ++i) {
            l = al[i].run(l);
            r = ar[i].run(r);
        }
        ol = l;
        orr = r;
    }
};

// Ping-pong delay of a dotted eighth with a darkening feedback path.
struct PingPong {
    std::vector<float> l, r;
    size_t idx = 0;
    double lpL = 0.0, lpR = 0.0;
    // The dotted-eighth delay is 0.375 s, or 16538 samples; both lines share this length and one
    // index.
    PingPong() : l(size_t(toSample(0.75 * kBeat)), 0.0f), r(l.size(), 0.0f) {}
    void run(double in, double& ol, double& orr)
    {
        double dl = l[idx], dr = r[idx];
        const double c = 1.0 - std::exp(-2.0 * kPi * 3200.0 / kRate);
        lpL += c * (dl - lpL);
        lpR += c * (dr - lpR);
        // Input enters only the left line. The left echo feeds the right at 0.95 and the right
        // feeds back into the left at 0.42, so repeats alternate sides and lose about 60% per
        // round trip. The 3200 Hz lowpass in the loop darkens each repeat.
        l[idx] = float(in + 0.42 * lpR);
        r[idx] = float(0.95 * lpL);
        if (++idx >= l.size()) idx = 0;
        // Returns what was read before the write, so the echo is one full delay behind the input.
        ol = dl;
        orr = dr;
    }
};

// ---------------------------------------------------------------- the score

struct Motif {
    // A four-bar cycle is 64 sixteenths, so pos + len should stay within 64.
    int pos, len, midi;  // in sixteenths from the start of a four-bar cycle
};

const std::vector<Motif> kThemeA{
    {0, 3, 69}, {4, 2, 72}, {6, 4, 74}, {10, 6, 76},
    {16, 3, 77}, {20, 2, 76}, {22, 4, 74}, {26, 6, 72},
    {32, 3, 72}, {36, 2, 69}, {38, 4, 67}, {42, 6, 69},
    {48, 4, 74}, {52, 2, 72}, {54, 2, 74}, {56, 8, 76}};
const std::vector<Motif> kThemeB{
    {0, 3, 69}, {4, 2, 72}, {6, 4, 74}, {10, 6, 76},
    {16, 3, 77}, {20, 2, 76}, {22, 4, 74}, {26, 6, 72},
    {32, 3, 70}, {36, 2, 69}, {38, 4, 67}, {42, 6, 74},
    {48, 4, 76}, {52, 4, 74}, {56, 8, 73}};
const std::vector<Motif> kClimaxA{
    {0, 2, 69}, {2, 2, 72}, {4, 2, 74}, {6, 2, 76}, {8, 6, 81}, {14, 2, 79},
    {16, 4, 77}, {20, 2, 76}, {22, 2, 74}, {24, 8, 72},
    {32, 3, 72}, {35, 3, 74}, {38, 2, 76}, {40, 4, 77}, {44, 4, 76},
    {48, 4, 74}, {52, 4, 76}, {56, 8, 79}};
const std::vector<Motif> kClimaxB{
    {0, 2, 69}, {2, 2, 72}, {4, 2, 74}, {6, 2, 76}, {8, 6, 81}, {14, 2, 79},
    {16, 4, 77}, {20, 4, 81}, {24, 8, 77},
    {32, 4, 79}, {36, 2, 77}, {38, 2, 74}, {40, 8, 70},
    {48, 4, 76}, {52, 4, 74}, {56, 4, 73}, {60, 4, 76}};

// A diatonic third below in D minor (C sharp, the leading tone, takes A).
int thirdBelow(int midi)
{
    static const int kScale[7] = {2, 4, 5, 7, 9, 10, 0};  // D E F G A Bb C
    // Finds the note's degree in D minor and moves two degrees down. Example: 76 (pitch class 4,
    // degree 1) targets pitch class 0, four semitones lower, giving 72. Pitch classes outside the
    // scale fall back to three semitones down.
    int pc = midi % 12;
    // The leading tone drops four semitones, onto A.
    if (pc == 1) return midi - 4;
    for (int d = 0; d < 7; ++d) {
        if (kScale[d] == pc) {
            int target = kScale[(d + 5) % 7];
            int down = (pc - target + 12) % 12;
            return midi - down;
        }
    }
    return midi - 3;
}

double barTime(double bar) { return bar * kBar; }

struct Score {
    // One bus per instrument group, so mixDown can give each group its own gain, ducking and
    // sends.
    Bus kick, bass, pad, arp, lead, hats, perc, fx;
    // Filled in ascending time order; mixDown's forward scan depends on that order.
    std::vector<std::pair<double, double>> kicks;  // time, velocity (for ducking)
};

void playTheme(Score& s, const std::vector<Motif>& m, int startBar, double vel, double bright,
               bool harmony)
{
    // The starting values make sure the first note never glides.
    int prev = -1;
    int prevEnd = -100;
    for (const auto& n : m) {
        double t0 = barTime(startBar) + n.pos * kStep;
        // Notes sound for 92% of their written length, leaving a small gap before the next.
        double dur = n.len * kStep * 0.92;
        // Glides only when the previous note's written end reaches this note's start. Example: {4,
        // 2, 72} ends at 6, so {6, 4, 74} slides up from 72, while {0, 3, 69} ends at 3 and {4, 2,
        // 72} starts fresh.
        int glideFrom = (prevEnd >= n.pos && prev > 0) ? prev : -1;
        leadNote(s.lead, t0, dur, n.midi, glideFrom, vel, -0.12, bright);
        if (harmony) {
            int h = thirdBelow(n.midi);
            int hp = glideFrom > 0 ? thirdBelow(glideFrom) : -1;
            // The harmony line is a diatonic third below at 55%, 12 ms late and panned right. The
            // octave-down double below is at 35% and 6 ms late. Both follow the main line's glide.
            leadNote(s.lead, t0 + 0.012, dur, h, hp, vel * 0.55, 0.45, bright * 0.8);
            leadNote(s.lead, t0 + 0.006, dur, n.midi - 12, glideFrom > 0 ? glideFrom - 12 : -1,
                     vel * 0.35, -0.5, bright * 0.5);
        }
        prev = n.midi;
        prevEnd = n.pos + n.len;
    }
}

void compose(Score& s)
{
    const auto prog = makeProgression();
    // Each voice has its own generator, so one voice's draws do not move another's. feelRng is
    // shared by bass, arpeggio, hats, shaker and rim, though, so adding or removing any of those
    // draws changes the humanisation of every later call.
    Rng padRng(101), hatRng(202), shakeRng(303), clapRng(404), snareRng(505), rimRng(606),
        fxRng(707), feelRng(808);

    // Pad: one chord per event; slow attacks in the intro.
    for (const auto& e : prog) {
        // Attack falls from 1.8 s in bars 0-3 to 0.9 s in bars 4-7 and 0.25 s afterwards. Chords
        // start 30 ms early so the soft attack lands on the beat.
        double t0 = e.beat * kBeat;
        double bar = e.beat / 4.0;
        double attack = bar < 4 ? 1.8 : (bar < 8 ? 0.9 : 0.25);
        double release = bar >= 44 ? 0.6 : 0.9;
        double dur = e.beats * kBeat;
        // The closing chord is held until 0.2 s before the end. Its release tail runs past the
        // end, and Bus::add drops that part.
        if (bar >= 44) dur = kEnd - t0 - 0.2;
        padChord(s.pad, padRng, t0 - 0.03, dur, e.chord, attack, release, 1.0);
    }

    // Kick on every beat, muffled at first, with a last one under the closing chord.
    for (int beat = 0; beat <= kBars * 4; ++beat) {
        // Beats 0 to 176 inclusive make 177 kicks; beat 176 is bar 44 under the closing chord.
        // Example: bar 2 gives velocity 0.6 and tone 300 Hz, and bar 6 gives 0.8 and 1300 Hz.
        double bar = beat / 4.0;
        double vel, tone;
        if (bar < 4) {
            vel = 0.55 + 0.1 * bar / 4.0;
            tone = 180.0 + 60.0 * bar;
        } else if (bar < 8) {
            vel = 0.7 + 0.2 * (bar - 4.0) / 4.0;
            tone = 500.0 + 400.0 * (bar - 4.0);
        } else if (bar < 42) {
            vel = 1.0;
            tone = 9000.0;
        } else if (bar < 44) {
            // Across bars 42-43 the kick falls to 0.7 velocity and the tone to 1000 Hz, reached
            // just before bar 44.
            vel = 1.0 - 0.3 * (bar - 42.0) / 2.0;
            tone = 9000.0 - 4000.0 * (bar - 42.0);
        } else {
            vel = 0.6;
            tone = 400.0;
        }
        double t0 = beat * kBeat;
        kick(s.kick, t0, vel, tone);
        s.kicks.push_back({t0, vel});
    }

    // Bass.
    struct Hit {
        // pos and len are in sixteenths; offset is added to the chord's bass note in semitones (12
        // is the octave, 7 the fifth).
        int pos, len, offset;
    };
    const std::vector<Hit> offbeats{{2, 2, 0}, {6, 2, 0}, {10, 2, 0}, {14, 2, 0}};
    const std::vector<Hit> rolling{{2, 2, 0}, {6, 1, 0}, {7, 1, 12}, {10, 2, 0}, {14, 1, 0}, {15, 1, 7}};
    for (int bar = 4; bar < kBars; ++bar) {
        double t0 = barTime(bar);
        // Bars 4-7 and 42-43 get a single held root per bar. The velocity rises 0.45 to 0.75 in
        // the intro and falls 0.6 to 0.45 in the outro.
        if (bar < 8 || bar >= 42) {
            const Chord& c = chordAt(prog, bar * 4.0);
            double vel = bar < 8 ? 0.45 + 0.1 * (bar - 4) : 0.6 - 0.15 * (bar - 42);
            bassNote(s.bass, t0, kBar * 0.96, c.bass, vel, 0.05);
            continue;
        }
        const std::vector<Hit>* pat = &offbeats;
        double bright = 0.3;
        if ((bar >= 16 && bar < 24) || (bar >= 30 && bar < 38)) {
            pat = &rolling;
            bright = bar >= 30 ? 0.75 : 0.5;
        } else if (bar >= 24 && bar < 30) {
            // The build brightens the bass from 0.35 at bar 24 to 0.85 at bar 29.
            bright = 0.35 + 0.5 * (bar - 24) / 5.0;
        } else if (bar >= 38) {
            bright = 0.4;
        }
        std::vector<Hit> hits = *pat;
        // Bars 28-29 replace the pattern with the twelve sixteenths that avoid each beat, where
        // the kick falls. The last sixteenth of each beat jumps an octave.
        if (bar >= 28 && bar < 30) {
            hits.clear();
            for (int p = 0; p < 16; ++p)
                if (p % 4 != 0) hits.push_back({p, 1, (p % 4 == 3) ? 12 : 0});
        }
        for (const auto& h : hits) {
            double beat = bar * 4.0 + h.pos / 4.0;
            // The chord is looked up at each hit's own beat, so hits in the split A7sus4/A7 bar
            // take the right root.
            const Chord& c = chordAt(prog, beat);
            double vel = 0.8 + 0.1 * feelRng.bi();
            bassNote(s.bass, t0 + h.pos * kStep, h.len * kStep * 0.85, c.bass + h.offset, vel, bright);
        }
    }
    // The closing root, held under the last chord.
    bassNote(s.bass, barTime(44), kEnd - barTime(44) - 0.3, 38, 0.55, 0.05);

    // Arpeggio.
    const int upPattern[16] = {0, 2, 1, 3, 2, 4, 3, 5, 4, 6, 5, 7, 6, 4, 5, 3};
    // Both patterns index tones[], which holds the four upper chord voices followed by the same
    // voices an octave up. Odd climax bars use the falling pattern instead of the rising one.
    const int downPattern[16] = {7, 5, 6, 4, 5, 3, 4, 2, 3, 1, 2, 0, 1, 3, 2, 4};
    const Curve arpCutoff{{{2, 260}, {8, 800}, {16, 1300}, {24, 750}, {29.9, 3600}, {30, 2400}, {38, 1800}, {44, 500}}};
    for (int bar = 2; bar < kBars; ++bar) {
        bool sparse = bar < 8 || bar >= 42;
        bool climax = bar >= 30 && bar < 38;
        for (int step = 0; step < 16; ++step) {
            // Sparse bars (intro and outro) play eighths only.
            if (sparse && step % 2 == 1) continue;
            double beat = bar * 4.0 + step / 4.0;
            const Chord& c = chordAt(prog, beat);
            int tones[8];
            for (int k = 0; k < 4; ++k) {
                tones[k] = c.upper[size_t(k)];
                tones[k + 4] = c.upper[size_t(k)] + 12;
            }
            int idx = (climax && bar % 2 == 1) ? downPattern[step] : upPattern[step];
            // Beats get full weight, other eighths 0.75 and the remaining sixteenths 0.6.
            double accent = step % 4 == 0 ? 1.0 : (step % 2 == 0 ? 0.75 : 0.6);
            double vel = accent * (0.9 + 0.1 * feelRng.bi());
            // Fades in from 0.55 at bar 2 to 0.925 at bar 7. The outro line below gives 0.8 at bar
            // 42 and 0.55 at bar 43.
            if (bar < 8) vel *= 0.55 + 0.45 * (bar - 2) / 6.0;
            if (bar >= 42) vel *= 0.8 - 0.25 * (bar - 42);
            double pan = (step % 2 == 0 ? -0.4 : 0.4) * (sparse ? 0.6 : 1.0);
            double decay = bar < 8 ? 0.1 : (climax ? 0.17 : 0.13);
            // The cutoff is read at the step's fractional bar, so a sweep moves within the bar
            // rather than once per bar.
            arpNote(s.arp, beat * kBeat, tones[idx], vel, pan, arpCutoff.at(bar + step / 16.0), decay);
        }
    }
    // A last falling figure over the closing chord.
    {
        const int fall[6] = {77, 76, 74, 69, 65, 62};
        // Six notes, one every eighth, falling through the closing chord, softening by 0.06 each
        // and alternating sides.
        for (int k = 0; k < 6; ++k)
            arpNote(s.arp, barTime(44) + k * kStep * 2.0, fall[k], 0.55 - 0.06 * k, k % 2 ? 0.5 : -0.5, 700.0, 0.2);
    }

    // Lead.
    playTheme(s, kThemeA, 16, 0.8, 0.35, false);
    // The theme uses bars 16-23, the harmonised climax 30-37 and the soft echo 38-41; each call
    // covers one four-bar cycle.
    playTheme(s, kThemeB, 20, 0.85, 0.45, false);
    playTheme(s, kClimaxA, 30, 0.9, 0.7, true);
    playTheme(s, kClimaxB, 34, 0.95, 0.75, true);
    playTheme(s, kThemeA, 38, 0.5, 0.15, false);
    // The final held D glides down from E and ends 0.5 s before the file does.
    leadNote(s.lead, barTime(44), kEnd - barTime(44) - 0.5, 74, 76, 0.45, -0.12, 0.1);

    // Hats and shaker.
    for (int bar = 4; bar < kBars; ++bar) {
        // Hats start at bar 6 and the shaker at bar 4. Every branch below is picked by bar range.
        double t0 = barTime(bar);
        bool climax = bar >= 30 && bar < 38;
        for (int step = 0; step < 16; ++step) {
            double t = t0 + step * kStep;
            // Step 2 of each beat, the "and" between beats.
            bool offbeat = step % 4 == 2;
            // closed and open hats
            if (bar >= 6) {
                double vel = 0.0;
                double decay = 0.028;
                if (bar < 8) {
                    vel = offbeat ? 0.3 + 0.1 * (bar - 6) : 0.0;
                } else if (bar < 24 || (bar >= 38 && bar < 42)) {
                    // The random odd-step ghost hat draws from feelRng only when it is tested, so
                    // the number of draws depends on these branches.
                    if (offbeat) vel = 0.7;
                    else if (step % 2 == 1 && feelRng.uni() < 0.35) vel = 0.22;
                    // Bars 16-23 put a fixed 0.4 hat on the last sixteenth of each bar, replacing
                    // any random ghost note.
                    if (bar >= 16 && bar < 24 && step == 15) vel = 0.4;
                } else if (bar < 26) {
                    if (offbeat) vel = 0.7;
                    else if (step % 2 == 1) vel = 0.25;
                } else if (bar < 30) {
                    double ramp = (bar - 26 + step / 16.0) / 4.0;
                    // Hats rise by up to 0.35 across bars 26-29, measured in sixteenth resolution.
                    vel = (offbeat ? 0.7 : 0.25) + 0.35 * ramp;
                } else if (climax) {
                    static const double kAccents[4] = {0.35, 0.25, 0.0, 0.3};
                    // The climax offbeat slot gets 0 here because the open hat below takes that
                    // position.
                    vel = kAccents[step % 4] + 0.05 * feelRng.bi();
                } else {
                    // Only bars 42-43 reach this branch: offbeats at 0.55, then 0.4.
                    vel = offbeat ? 0.55 - 0.15 * (bar - 42) : 0.0;
                }
                if (vel > 0.0) hat(s.hats, hatRng, t, vel, 0.25, decay);
                // Open hats fall on climax offbeats, and on step 14 of bars 19 and 23 before the
                // fills.
                bool open = (climax && offbeat) || (bar >= 16 && bar < 24 && bar % 4 == 3 && step == 14);
                if (open) hat(s.hats, hatRng, t, 0.55, -0.2, 0.17);
            }
            // shaker
            if (bar < 42) {
                static const double kShake[4] = {0.5, 0.3, 0.7, 0.35};
                // The shaker sits at 0.25 in the intro, where it also plays only even steps, 0.8
                // in the build and 1.0 elsewhere, stopping after bar 41.
                double lvl = bar < 8 ? 0.25 : (bar >= 24 && bar < 30 ? 0.8 : 1.0);
                if (bar >= 8 || step % 2 == 0)
                    shaker(s.hats, shakeRng, t, kShake[step % 4] * lvl * (0.9 + 0.1 * feelRng.bi()), -0.45);
            }
        }
    }

    // Claps, rim clicks, toms, snare roll.
    for (int bar = 8; bar < kBars; ++bar) {
        // Claps fall on steps 4 and 12 (beats 2 and 4) in the theme, the climax and bars 24-25;
        // bar 15 gets one on beat 4 only.
        double t0 = barTime(bar);
        bool theme = bar >= 16 && bar < 24;
        bool climax = bar >= 30 && bar < 38;
        if (theme || climax || bar == 24 || bar == 25) {
            clap(s.perc, clapRng, t0 + 4 * kStep, 0.8);
            clap(s.perc, clapRng, t0 + 12 * kStep, 0.85);
        }
        if (bar == 15) clap(s.perc, clapRng, t0 + 12 * kStep, 0.7);
        if (theme || climax) {
            // The rim patterns alternate by bar parity; the climax drops the step-14 click.
            static const int kRim[2][3] = {{3, 6, 11}, {3, 9, 14}};
            for (int p : kRim[bar % 2]) {
                if (climax && p == 14) continue;
                rim(s.perc, rimRng, t0 + p * kStep, 0.5 + 0.1 * feelRng.bi(), p < 8 ? 0.55 : -0.55);
            }
        }
        if (bar == 11 || bar == 15 || bar == 19 || bar == 23 || bar == 33 || bar == 37 || bar == 41) {
            double vel = bar == 41 ? 0.45 : 0.8;
            const double freqs[4] = {210.0, 175.0, 140.0, 110.0};
            const double pans[4] = {0.5, 0.15, -0.2, -0.5};
            // Fills run down four toms on steps 12-15. Bars 11 and 41 skip the highest, and bar 41
            // plays quieter.
            int first = (bar == 11 || bar == 41) ? 1 : 0;
            for (int k = first; k < 4; ++k)
                tom(s.perc, t0 + (12 + k) * kStep, freqs[k], vel, pans[k]);
        }
        if (bar >= 26 && bar < 30) {
            std::vector<double> hits;
            // The roll doubles its rate through the build: quarters in bars 26-27, eighths in bar
            // 28, and in bar 29 sixteenths for two beats and then 32nds for the rest.
            if (bar < 28) {
                for (int k = 0; k < 4; ++k) hits.push_back(t0 + k * kBeat);
            } else if (bar == 28) {
                for (int k = 0; k < 8; ++k) hits.push_back(t0 + k * 2 * kStep);
            } else {
                for (int k = 0; k < 8; ++k) hits.push_back(t0 + k * kStep);
                for (int k = 0; k < 16; ++k) hits.push_back(t0 + 2 * kBeat + k * kStep / 2.0);
            }
            for (double t : hits) {
                // u is progress from bar 26 and approaches 1 at bar 30. Example: bar 28's first
                // hit has u = 0.5, giving velocity 0.45 and bright 0.5.
                double u = (t - barTime(26)) / (4.0 * kBar);
                snare(s.perc, snareRng, t, 0.3 + 0.6 * u * u, u);
            }
        }
    }

    // Effects: risers into sections, crashes and booms on the downbeats.
    riser(s.fx, fxRng, barTime(7), barTime(8), 0.35);
    // All risers and crashes share fxRng in this call order. The long riser from bar 26 ends
    // exactly on the climax downbeat.
    riser(s.fx, fxRng, barTime(15.5), barTime(16), 0.3);
    riser(s.fx, fxRng, barTime(26), barTime(30), 1.0);
    riser(s.fx, fxRng, barTime(37), barTime(38), 0.3);
    crash(s.fx, fxRng, barTime(8), 0.45);
    crash(s.fx, fxRng, barTime(16), 0.6);
    crash(s.fx, fxRng, barTime(30), 1.0);
    crash(s.fx, fxRng, barTime(34), 0.6);
    crash(s.fx, fxRng, barTime(38), 0.5);
    crash(s.fx, fxRng, barTime(44), 0.35);
    boom(s.fx, barTime(16), 0.5);
    boom(s.fx, barTime(30), 1.0);
    boom(s.fx, barTime(44), 0.5);
}

// ---------------------------------------------------------------- mixing

struct Mix {
    std::vector<float> l, r;
};

double dbfs(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -999.0; }

Mix mixDown(Score& s)
{
    // Levels.
    const double gKick = 0.7, gBass = 0.85, gPad = 0.06, gArp = 0.56, gLead = 0.36, gHats = 0.6,
                 gPerc = 0.54, gFx = 0.46;
    // Level and filter curves are indexed by bar. The steep 29.9-to-30 segments make a fast swell
    // or snap right at the climax.
    const Curve padLevel{{{0, 0.0}, {1, 0.55}, {4, 0.8}, {8, 1.0}, {24, 1.0}, {26, 0.8}, {29.9, 1.1}, {30, 1.0}, {42, 1.0}, {44, 0.8}}};
    const Curve padCutoff{{{0, 280}, {4, 700}, {8, 1300}, {16, 1900}, {24, 1100}, {29.9, 4800}, {30, 3400}, {38, 2200}, {42, 1400}, {44.8, 500}}};
    const Curve arpLevel{{{0, 1.0}}};
    // Fraction of the kick envelope subtracted from the pad level, larger in the climax.
    const Curve padDuck{{{0, 0.25}, {8, 0.5}, {30, 0.6}, {38, 0.45}, {42, 0.3}}};
    const Curve delaySend{{{0, 0.2}, {38, 0.3}, {44, 0.4}}};
    // Section energy, so the climax stands above the development.
    const Curve energyCurve{{{0, 0.9}, {8, 0.8}, {16, 0.86}, {24, 0.78}, {29.95, 0.95}, {30, 1.0}, {38, 0.86}, {42, 0.84}}};
    // Master fade: the last four bars sink, the ring-out closes to silence.
    auto master = [](double t) {
        // From bar 42 the gain eases down to 0.65 at bar 44. A raised cosine then takes it from
        // there to 0 at kEnd, so the final samples are nearly silent.
        double g = 1.0;
        if (t > barTime(42)) g = 1.0 - 0.35 * smooth(barTime(42), barTime(44), t);
        if (t > barTime(44)) {
            double u = clamp((t - barTime(44)) / (kEnd - barTime(44)), 0.0, 1.0);
            g *= 0.5 * (1.0 + std::cos(kPi * u));
        }
        return g;
    };

    Svf padL, padR;
    Reverb verb;
    PingPong echo;
    double dcL = 0.0, dcR = 0.0;
    // Coefficient of an 18 Hz one-pole lowpass. Subtracting its output from the signal acts as a
    // DC-blocking highpass.
    const double dcC = 1.0 - std::exp(-2.0 * kPi * 18.0 / kRate);
    size_t kickIdx = 0;
    // Per-section energy of each processed layer, for the balance report.
    struct Part {
        const char* name;
        double a, b;
    };
    const Part parts[] = {{"intro", 0, 8}, {"develop", 8, 16}, {"theme", 16, 24}, {"build", 24, 30},
                          {"climax", 30, 38}, {"afterglow", 38, 42}, {"outro", 42, 44.76}};
    constexpr int kParts = 7, kLayers = 10;
    const char* layerNames[kLayers] = {"kick", "bass", "pad", "arp", "lead", "hats", "perc", "fx", "wet", "mix"};
    double energy[kParts][kLayers] = {};
    long counts[kParts] = {};
    Mix out;
    out.l.assign(size_t(kLength), 0.0f);
    out.r.assign(size_t(kLength), 0.0f);
    for (long i = 0; i < kLength; ++i) {
        size_t u = size_t(i);
        double t = double(i) / kRate;
        double bar = t / kBar;
        while (kickIdx + 1 < s.kicks.size() && s.kicks[kickIdx + 1].first <= t) ++kickIdx;
        // kickIdx only moves forward, to the last kick at or before t. The duck ramps up to the
        // kick's velocity over 4 ms and then decays with a 120 ms constant.
        double duck = 0.0;
        if (!s.kicks.empty() && s.kicks[kickIdx].first <= t) {
            double dt = t - s.kicks[kickIdx].first;
            duck = s.kicks[kickIdx].second * (dt < 0.004 ? dt / 0.004 : std::exp(-(dt - 0.004) / 0.12));
        }
        if (i % 32 == 0) {
            // A ±22% sweep with a 9 s period moves the pad cutoff slowly. The right channel sits
            // 5% higher for width.
            double fc = padCutoff.at(bar) * (1.0 + 0.22 * std::sin(2.0 * kPi * t / 9.0));
            padL.set(fc, 0.85);
            padR.set(fc * 1.05, 0.85);
        }
        padL.run(s.pad.l[u]);
        padR.run(s.pad.r[u]);
        double pg = gPad * padLevel.at(bar) * (1.0 - padDuck.at(bar) * duck);
        double pl = padL.lp * pg, pr = padR.lp * pg;
        // Ducking takes up to 45% off the bass, 25% off the arpeggio and, through padDuck, part of
        // the pad; lead, hats, percussion and effects are never ducked.
        double bg = gBass * (1.0 - 0.45 * duck);
        double bl = s.bass.l[u] * bg, br = s.bass.r[u] * bg;
        double ag = gArp * arpLevel.at(bar) * (1.0 - 0.25 * duck);
        double al = s.arp.l[u] * ag, ar = s.arp.r[u] * ag;
        double ll = s.lead.l[u] * gLead, lr = s.lead.r[u] * gLead;
        double kl = s.kick.l[u] * gKick, kr = s.kick.r[u] * gKick;
        double hl = s.hats.l[u] * gHats, hr = s.hats.r[u] * gHats;
        double cl = s.perc.l[u] * gPerc, cr = s.perc.r[u] * gPerc;
        double fl = s.fx.l[u] * gFx, fr = s.fx.r[u] * gFx;

        double el, er;
        double ds = delaySend.at(bar);
        // The delay gets a mono send: the arpeggio at the level from delaySend and the lead at a
        // fixed 0.35.
        echo.run(0.5 * ds * (al + ar) + 0.5 * 0.35 * (ll + lr), el, er);
        double vl, vr;
        // The reverb takes a mono mix of sends, including the delay output, so echoes are also
        // reverberated.
        double verbIn = 0.45 * (pl + pr) + 0.4 * (al + ar) + 0.45 * (ll + lr) + 0.35 * (cl + cr) +
                        0.08 * (hl + hr) + 0.3 * (fl + fr) + 0.3 * (el + er);
        verb.run(verbIn, vl, vr);
        double vg = 1.1 * (1.0 - 0.2 * duck);

        // Dry layers, delay return at 0.6 and reverb return, the reverb ducked by up to 20%.
        double L = pl + bl + al + ll + kl + hl + cl + fl + 0.6 * el + vg * vl;
        double R = pr + br + ar + lr + kr + hr + cr + fr + 0.6 * er + vg * vr;
        dcL += dcC * (L - dcL);
        dcR += dcC * (R - dcR);
        // The master fade and the section energy are applied after DC removal, so the DC filter
        // sees the unfaded signal.
        double g = master(t) * energyCurve.at(bar);
        out.l[u] = float((L - dcL) * g);
        out.r[u] = float((R - dcR) * g);

        // Sections are found by bar. The last one, the outro, also takes every sample past its
        // end.
        int part = 0;
        while (part < kParts - 1 && bar >= parts[part].b) ++part;
        // Every layer except the final mix is measured before DC removal, master fade and energy
        // gain. wet is the delay plus reverb return.
        const double layers[kLayers][2] = {{kl, kr}, {bl, br}, {pl, pr}, {al, ar}, {ll, lr}, {hl, hr},
                                           {cl, cr}, {fl, fr}, {0.6 * el + vg * vl, 0.6 * er + vg * vr},
                                           {out.l[u], out.r[u]}};
        for (int k = 0; k < kLayers; ++k)
            energy[part][k] += layers[k][0] * layers[k][0] + layers[k][1] * layers[k][1];
        ++counts[part];
    }

    // Section report (RMS in dB before the final scaling), so the balance can be checked by eye.
    std::fprintf(stderr, "%-10s", "section");
    // Each row prints RMS in dB per layer. The energy is divided by twice the sample count to
    // average both channels, and silent layers print -999.0.
    for (const char* n : layerNames) std::fprintf(stderr, " %6s", n);
    std::fprintf(stderr, "\n");
    for (int p = 0; p < kParts; ++p) {
        std::fprintf(stderr, "%-10s", parts[p].name);
        for (int k = 0; k < kLayers; ++k)
            std::fprintf(stderr, " %6.1f", dbfs(std::sqrt(energy[p][k] / (2.0 * double(std::max(1L, counts[p]))))));
        std::fprintf(stderr, "\n");
    }
    return out;
}

// Look-ahead peak limiter over the whole mix: shaves the loudest transients (mostly kick
// and bass landing together) by at most `depthDb`, ramping the gain down over 4 ms ahead of
// each peak and letting it recover over about 90 ms.
void limit(Mix& m, double depthDb)
{
    double peak = 0.0;
    for (long i = 0; i < kLength; ++i)
        peak = std::max(peak, double(std::max(std::fabs(m.l[size_t(i)]), std::fabs(m.r[size_t(i)]))));
    if (peak <= 0.0) return;
    // Depth 4 dB sets the threshold at about 0.63 times the peak.
    const double thr = peak * std::pow(10.0, -depthDb / 20.0);
    const long ahead = toSample(0.004);
    std::vector<float> gain(size_t(kLength), 1.0f);
    double g = 1.0;
    // The backward pass lets the gain rise by at most 1/ahead per sample (ahead is 176 samples).
    // Read forward, the gain reaches each peak's required value over the 4 ms before that peak.
    // The gain never exceeds 1 or the value needed at any sample.
    for (long i = kLength - 1; i >= 0; --i) {
        double a = std::max(std::fabs(m.l[size_t(i)]), std::fabs(m.r[size_t(i)]));
        double need = a > thr ? thr / a : 1.0;
        g = std::min(need, g + 1.0 / double(ahead));
        gain[size_t(i)] = float(g);
    }
    const double rel = 1.0 - std::exp(-1.0 / (0.09 * kRate));
    g = 1.0;
    for (long i = 0; i < kLength; ++i) {
        // The forward pass recovers toward 1 with a 90 ms time constant but never rises above the
        // look-ahead gain. After this no sample exceeds thr.
        g = std::min(double(gain[size_t(i)]), g + rel * (1.0 - g));
        m.l[size_t(i)] = float(m.l[size_t(i)] * g);
        m.r[size_t(i)] = float(m.r[size_t(i)] * g);
    }
}

// Scales the mix to a peak of -2.6 dBFS (MP3 coding adds a few tenths), dithers to 16 bits and writes a WAVE file.
bool writeWave(const char* path, Mix& m)
{
    double peak = 0.0;
    for (long i = 0; i < kLength; ++i)
        peak = std::max(peak, double(std::max(std::fabs(m.l[size_t(i)]), std::fabs(m.r[size_t(i)]))));
    const double target = std::pow(10.0, -2.6 / 20.0);
    // A silent mix keeps a gain of 1 rather than dividing by zero. Otherwise the peak lands at
    // about 0.741 of full scale.
    const double scale = peak > 0.0 ? target / peak : 1.0;
    std::fprintf(stderr, "mix peak %.2f dBFS before scaling, gain %.2f dB\n", dbfs(peak), dbfs(scale));

    std::vector<unsigned char> data(size_t(kLength) * 4);
    Rng dither(909);
    for (long i = 0; i < kLength; ++i) {
        for (int ch = 0; ch < 2; ++ch) {
            double v = (ch == 0 ? m.l[size_t(i)] : m.r[size_t(i)]) * scale * 32767.0;
            // The difference of two uniforms is triangular dither spanning ±1 LSB.
            v += dither.uni() - dither.uni();
            long q = std::lround(clamp(v, -32768.0, 32767.0));
            // Going through int16_t gives the two's-complement bit pattern. The bytes are stored
            // little-endian, left then right, four bytes per frame.
            uint16_t w = uint16_t(int16_t(q));
            data[size_t(i) * 4 + size_t(ch) * 2] = uint8_t(w & 0xff);
            data[size_t(i) * 4 + size_t(ch) * 2 + 1] = uint8_t(w >> 8);
        }
    }

    auto le32 = [](unsigned char* p, uint32_t v) {
        for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
    };
    auto le16 = [](unsigned char* p, uint16_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    };
    // The 44-byte PCM header: RIFF size, a 16-byte fmt chunk, format 1 (PCM), two channels, the
    // sample rate, a byte rate of four bytes per frame, block align 4, 16 bits, then the data
    // chunk size.
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    le32(h + 4, uint32_t(36 + data.size()));
    std::memcpy(h + 8, "WAVEfmt ", 8);
    le32(h + 16, 16);
    le16(h + 20, 1);
    le16(h + 22, 2);
    le32(h + 24, kRate);
    le32(h + 28, kRate * 4);
    le16(h + 32, 4);
    le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    le32(h + 40, uint32_t(data.size()));

    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return false;
    }
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h && std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose runs even after a failed write, and either failure makes the result false.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) std::fprintf(stderr, "%s: write failed\n", path);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 a failed write, 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.wav\n", argv[0]);
        return 2;
    }
    Score score;
    compose(score);
    Mix mix = mixDown(score);
    limit(mix, 4.0);
    return writeWave(argv[1], mix) ? 0 : 1;
}
