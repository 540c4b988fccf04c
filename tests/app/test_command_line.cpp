/*
 * Checks what ParseCommandLine makes of a list of words: the action chosen, the option values
 * stored, and the problem text for a usage error. Most tests run a table of cases through one
 * loop, parsing each row afresh, so rows do not depend on each other. The texts are compared
 * whole, so rewording a message in the parser means changing its rows here. The word lists begin
 * with the first argument and hold no program name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

using app::CommandLine;
using app::ParseCommandLine;

// One import with its filters given together, so that each option must find its own field without
// disturbing the others. The order of the words is that of a normal command, with --lang repeated
// on purpose.
TEST(CommandLine, ImportTakesAFileAndItsFilters) {
  const CommandLine c =
      ParseCommandLine({"--import", "sked.csv", "--lang", "E, F", "--target", "Eu", "--lang", "A",
                        "--station", "Bogot\xC3\xA1", "--khz", "16.3-7300", "--dry-run"});
  // ASSERT ends the test here when the words are refused, since the field checks below would then
  // only add noise; c.problem prints the parser's reason.
  ASSERT_EQ(c.action, CommandLine::kImport) << c.problem;
  EXPECT_EQ(c.importFile, "sked.csv");
  // A repeated --lang adds to the list instead of replacing it: "E, F" is split at the comma and
  // loses its blank, then "A" follows, which gives E, F, A in typed order.
  EXPECT_EQ(c.filter.languages, (std::vector<std::string>{"E", "F", "A"}));
  EXPECT_EQ(c.filter.targets, (std::vector<std::string>{"Eu"}));
  EXPECT_EQ(c.filter.station, "Bogot\xC3\xA1");  // typed in UTF-8, compared in UTF-8
  EXPECT_TRUE(c.filter.khzRange);
  // EXPECT_EQ compares the numbers exactly, with no tolerance, so the low end of "16.3-7300" must
  // convert to the same value as the literal 16.3.
  EXPECT_EQ(c.filter.lowKhz, 16.3);
  EXPECT_EQ(c.filter.highKhz, 7300);
  EXPECT_TRUE(c.dryRun);

  // Text that is no UTF-8 came from an 8-bit terminal: read as Latin-1.
  EXPECT_EQ(ParseCommandLine({"--import", "f", "--station", "Bogot\xE1"}).filter.station,
            "Bogot\xC3\xA1");
  // Without --lang the list has no elements at all, which differs from a list holding one empty
  // code.
  EXPECT_EQ(ParseCommandLine({"--import", "f"}).filter.languages.size(), 0u);
}

// Besides wrong values, the rows fix what wins when words conflict: an unknown option after a good
// import gives kBadOption, and --help gives kHelp. The row "--import --lang E" shows that an
// option is not swallowed as the file name of the option before it.
TEST(CommandLine, ImportMistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    CommandLine::Action action;
    // The whole expected message. It is empty in the rows whose action is not kBadUsage, so those
    // rows also check that no text is left behind.
    std::string problem;
  } cases[] = {
      {{"--import"}, CommandLine::kBadUsage, "--import needs the schedule's file name"},
      {{"--import", "--lang", "E"},
       CommandLine::kBadUsage,
       "--import needs the schedule's file name"},
      {{"--import", "f", "--lang"}, CommandLine::kBadUsage, "--lang needs a value"},
      {{"--import", "f", "--lang", ","}, CommandLine::kBadUsage, "--lang needs codes such as E,F"},
      {{"--import", "f", "--station", ""},
       CommandLine::kBadUsage,
       "--station needs a part of a station name"},
      {{"--import", "f", "--khz", "7300-16.3"},
       CommandLine::kBadUsage,
       "--khz needs LOW-HIGH in kHz, such as 5900-6200, not \"7300-16.3\""},
      {{"--import", "f", "--khz", "6000"},
       CommandLine::kBadUsage,
       "--khz needs LOW-HIGH in kHz, such as 5900-6200, not \"6000\""},
      {{"--import", "f", "PST"},
       CommandLine::kBadUsage,
       "--import takes no time zone, nor any other word: \"PST\""},
      {{"PST", "--lang", "E"},
       CommandLine::kBadUsage,
       "--lang goes only with --import FILE or --sked FILE"},
      {{"--dry-run"}, CommandLine::kBadUsage, "--dry-run goes only with --import FILE"},
      {{"--import", "f", "--zone"}, CommandLine::kBadOption, ""},
      {{"--import", "f", "--help"}, CommandLine::kHelp, ""},
      {{"PST"}, CommandLine::kRun, ""},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += " " + w;
    // All rows fail at the same source lines, so the trace adds the row's words to each failure;
    // without it the report would not tell which row went wrong.
    SCOPED_TRACE(words);
    const CommandLine line = ParseCommandLine(c.words);
    // EXPECT lets the loop go on after a failure, so one run reports every row that differs.
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.problem, c.problem);
  }
}

// The usual forms: -h for --help, --opt=value for --opt value, and "--"
// ending the options, after which every word is the zone's.
TEST(CommandLine, UsualOptionForms) {
  struct Case {
    std::vector<std::string> words;
    CommandLine::Action action;
    // The tail carries a blank before each of its words and leaves out the "--" itself: "est",
    // "--", "x" gives " est x". It is expected empty in the help row "pst -h", although a zone
    // word was typed there.
    std::string tail, importFile, station, problem;
  } cases[] = {
      {{"-h"}, CommandLine::kHelp, "", "", "", ""},
      {{"pst", "-h"}, CommandLine::kHelp, "", "", "", ""},
      {{"--import=sked.csv", "--station=BBC World"},
       CommandLine::kImport,
       "",
       "sked.csv",
       "BBC World",
       ""},
      {{"--import", "a=b.csv"}, CommandLine::kImport, "", "a=b.csv", "", ""},
      {{"--import=f", "--station="},
       CommandLine::kBadUsage,
       "",
       "f",
       "",
       "--station needs a value"},
      {{"--", "-pst"}, CommandLine::kRun, " -pst", "", "", ""},
      {{"--", "--help"}, CommandLine::kRun, " --help", "", "", ""},
      {{"est", "--", "x"}, CommandLine::kRun, " est x", "", "", ""},
      {{"-x"}, CommandLine::kBadOption, "", "", "", ""},
      {{"--helpme"}, CommandLine::kBadOption, "", "", "", ""},
      {{"-help"}, CommandLine::kBadOption, "", "", "", ""},
      // A unique prefix of a long name is that option.
      {{"--imp", "f", "--st=BBC", "--dr"}, CommandLine::kImport, "", "f", "BBC", ""},
      {{"--he"}, CommandLine::kHelp, "", "", "", ""},
      {{"--import=f", "--dry-run=yes"},
       CommandLine::kBadUsage,
       "",
       "f",
       "",
       "--dry-run takes no value"},
      {{"--import", "f", "--", "PST"},
       CommandLine::kBadUsage,
       "",
       "f",
       "",
       "--import takes no time zone, nor any other word: \"PST\""},
      // An unknown option outranks the mistakes typed before it.
      {{"--import", "f", "--lang", "--zone"}, CommandLine::kBadOption, "", "f", "", ""},
  };
  // The fields are compared for refused rows too. In "--import=f --station=" the file name "f"
  // must still be stored although the later option is refused, and in "--import f -- PST" the
  // extra word must appear in the problem and not in the tail.
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += " " + w;
    SCOPED_TRACE(words);
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.tail, c.tail);
    EXPECT_EQ(line.importFile, c.importFile);
    EXPECT_EQ(line.filter.station, c.station);
    EXPECT_EQ(line.problem, c.problem);
  }
}

// Covers the receiver's options, both with a normal run and with --tuned, and the combinations
// that are refused. "--rig-mod" could be model or mode and so is a bad option, while "--rig-p"
// fits one name and is taken as --rig-port.
TEST(CommandLine, RigOptions) {
  struct Case {
    std::vector<std::string> words;
    CommandLine::Action action;
    std::string problem;
    int model = 0;
    // The initialisers stand for options that were not given, so a row may stop early. For
    // "--rig-model=1 --tuned" the row names only model 1, and the loop then expects an empty port,
    // mode "AM" and speed 0.
    std::string port = "", mode = "AM";
    int speed = 0;
  } cases[] = {
      {{"PST", "--rig-model", "2", "--rig-port", "127.0.0.1:4532"},
       CommandLine::kRun,
       "",
       2,
       "127.0.0.1:4532"},
      {{"--rig-model=1", "--rig-speed", "9600", "--rig-mode", "USB"},
       CommandLine::kRun,
       "",
       1,
       "",
       "USB",
       9600},
      {{"--rig-model", "3085", "--rig-p=/dev/ttyUSB0"},
       CommandLine::kRun,
       "",
       3085,
       "/dev/ttyUSB0"},
      {{"--rig-mod", "2"}, CommandLine::kBadOption, ""},  // model or mode
      {{"--rig-model", "0"},
       CommandLine::kBadUsage,
       "--rig-model needs Hamlib's model number (rigctl -l), not \"0\""},
      {{"--rig-model", "2x"},
       CommandLine::kBadUsage,
       "--rig-model needs Hamlib's model number (rigctl -l), not \"2x\""},
      {{"--rig-model"}, CommandLine::kBadUsage, "--rig-model needs Hamlib's model number"},
      {{"--rig-model", "1", "--rig-speed", "-9600"},
       CommandLine::kBadUsage,
       "--rig-speed needs a speed in baud, such as 9600, not \"-9600\""},
      {{"--rig-model", "1", "--rig-speed", "fast"},
       CommandLine::kBadUsage,
       "--rig-speed needs a speed in baud, such as 9600, not \"fast\""},
      {{"--rig-model", "1", "--rig-mode", "LOUD"},
       CommandLine::kBadUsage,
       "--rig-mode needs one of Hamlib's mode names, such as AM or USB, not \"LOUD\""},
      {{"--rig-port", "localhost:4532"},
       CommandLine::kBadUsage,
       "--rig-port goes only with --rig-model N"},
      {{"--import", "f", "--rig-model", "2"},
       CommandLine::kBadUsage,
       "--rig-model does not go with --import"},
      {{"--now", "--rig-model", "2"},
       CommandLine::kBadUsage,
       "--rig-model does not go with a query such as --now (only --tuned reads the receiver, "
       "--tune with --wait tunes it)"},
      // --tuned is the query that takes the rig options, and needs a model.
      {{"--now", "--tuned", "--rig-model", "2", "--rig-port", "127.0.0.1:4532"},
       CommandLine::kQuery,
       "",
       2,
       "127.0.0.1:4532"},
      {{"--rig-model=1", "--tuned"}, CommandLine::kQuery, "", 1},
      {{"--sked", "s", "--tuned", "--rig-model", "1", "--rig-speed", "9600"},
       CommandLine::kSked,
       "",
       1,
       "",
       "AM",
       9600},
      {{"--now", "--tuned"},
       CommandLine::kBadUsage,
       "--tuned reads the receiver's frequency and needs --rig-model N"},
      {{"--tuned", "--rig-port", "127.0.0.1:4532"},
       CommandLine::kBadUsage,
       "--tuned reads the receiver's frequency and needs --rig-model N"},
      {{"--tuned", "--khz", "9580", "--rig-model", "1"},
       CommandLine::kBadUsage,
       "--tuned and --khz both name the kHz: give one of them"},
      {{"--sked", "s", "--khz", "9000-10000", "--tuned", "--rig-model", "1"},
       CommandLine::kBadUsage,
       "--tuned and --khz both name the kHz: give one of them"},
      {{"--tuned", "--import", "f", "--rig-model", "1"},
       CommandLine::kBadUsage,
       "--rig-model does not go with --import"},
      {{"--rig-modem", "2"}, CommandLine::kBadOption, ""},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += w + " ";
    const CommandLine l = ParseCommandLine(c.words);
    EXPECT_EQ(l.action, c.action) << words;
    EXPECT_EQ(l.problem, c.problem) << words;
    // A refused row is checked for its action and problem only. Its rig fields hold the struct's
    // initial values, which say nothing about what the parser stored before it met the mistake.
    if (c.action == CommandLine::kBadUsage || c.action == CommandLine::kBadOption) continue;
    // The expected flag is derived from the action: the accepted rows here that are not kRun all
    // contain --tuned. An accepted query without it, such as --wait with --tune, would need a
    // field of its own in Case.
    EXPECT_EQ(l.query.tuned, c.action != CommandLine::kRun) << words;
    EXPECT_EQ(l.rig.model, c.model) << words;
    EXPECT_EQ(l.rig.port, c.port) << words;
    EXPECT_EQ(l.rig.mode, c.mode) << words;
    EXPECT_EQ(l.rig.speed, c.speed) << words;
  }
}

// A network port names a port from 1 to 65535, as written: Hamlib would
// take 99999 for 34463. Devices, hosts alone and IPv6 addresses without a
// port go to Hamlib as they are.
TEST(CommandLine, RigPortNumbers) {
  struct Case {
    const char* port;
    // Whether the port is accepted. A colon does not by itself announce a port number: "::1" and
    // the device path ending in "a:b" pass, while "[::1]:" is refused because nothing follows the
    // colon after the bracket. The limits are tried on both sides, 1 and 65535 against 0 and
    // 65536, and "000004532" is refused although its number is in range.
    bool taken;
  } cases[] = {
      {"127.0.0.1:4532", true},
      {"localhost:1", true},
      {"rigbox:65535", true},
      {"[::1]:4532", true},
      {"/dev/ttyUSB0", true},
      {"localhost", true},
      {"::1", true},
      {"[::1]", true},
      {"/dev/serial/by-id/a:b", true},
      {"127.0.0.1:99999", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:0", false},
      {"127.0.0.1:", false},
      {"localhost:rigctl", false},
      {"127.0.0.1:-1", false},
      {"127.0.0.1:4532x", false},
      {"[::1]:70000", false},
      {"[::1]:", false},
      {"localhost:000004532", false},
  };
  for (const Case& c : cases) {
    // The model is given in each row because --rig-port without --rig-model is a usage error of
    // its own, as RigOptions checks, and would hide the answer about the port.
    const CommandLine l = ParseCommandLine({"--rig-model", "2", "--rig-port", c.port});
    if (c.taken) {
      EXPECT_EQ(l.action, CommandLine::kRun) << c.port << ": " << l.problem;
      // The text is kept as typed, host and number together, not split into two values.
      EXPECT_EQ(l.rig.port, c.port);
    } else {
      EXPECT_EQ(l.action, CommandLine::kBadUsage) << c.port;
      // The message quotes the whole port argument, not just the number in it, so it can be built
      // from c.port and the table needs no text for it.
      EXPECT_EQ(l.problem, std::string("--rig-port needs a port from 1 to 65535 after the host, "
                                       "not \"") +
                               c.port + "\"");
    }
  }
}

TEST(CommandLine, QueriesAndTheirFilters) {
  const CommandLine c = ParseCommandLine(
      {"--at", "2137", "--day", "sun", "--find", "Amaz\xC3\xB4nia", "--khz", "9580", "--csv"});
  ASSERT_EQ(c.action, CommandLine::kQuery) << c.problem;
  // For a query of the log the minutes are cut down to a multiple of ten, so 2137 becomes "2130",
  // the same form of slot that UtcSlotAt builds from the clock.
  EXPECT_EQ(c.query.slot, "2130");
  // Days are numbered from Sunday as 1, so "sun" gives 1; the short name is accepted in lower
  // case.
  EXPECT_EQ(c.query.day, 1);
  EXPECT_EQ(c.query.station, "Amaz\xC3\xB4nia");  // as typed: the locale's set, read at the run
  EXPECT_EQ(c.query.khz, 9580);
  EXPECT_TRUE(c.query.csv);
  EXPECT_FALSE(c.query.now);

  // Each of these options makes a query when it stands alone, with no other word to ask for one.
  // The first element names its type so that the loop can deduce what the braced lists after it
  // are.
  for (const std::vector<std::string>& alone :
       {std::vector<std::string>{"--list"}, {"--now"}, {"--csv"}, {"--khz=16.3"}, {"--find", "x"}})
    EXPECT_EQ(ParseCommandLine(alone).action, CommandLine::kQuery) << alone[0];
  // --khz is the import's range with --import, wherever it stands.
  const CommandLine range = ParseCommandLine({"--khz", "5900-6200", "--import", "f"});
  ASSERT_EQ(range.action, CommandLine::kImport) << range.problem;
  EXPECT_TRUE(range.filter.khzRange);
  // The same option fills a different field for each mode. With --import the range goes to the
  // filter, and the query's own frequency must stay unset even though --khz was typed before
  // --import.
  EXPECT_FALSE(range.query.khz);
}

// Holds the refusals of a log query: values out of form, options that contradict each other, and
// options of another mode. For --at the rows try an hour too large (2400), a minute too large
// (1260) and three digits instead of four (930).
TEST(CommandLine, QueryMistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    // There is no action field beside it because the rows all expect kBadUsage. A message ends in
    // the quoted word when a value was given and is refused, and stops before that when there was
    // no value, as the two kinds of --at row show.
    std::string problem;
  } cases[] = {
      {{"--at", "2400"}, "--at needs a time hhmm (hour 00-23, minute 00-59), not \"2400\""},
      {{"--at", "1260"}, "--at needs a time hhmm (hour 00-23, minute 00-59), not \"1260\""},
      {{"--at", "930"}, "--at needs a time hhmm (hour 00-23, minute 00-59), not \"930\""},
      {{"--at"}, "--at needs a time hhmm"},
      {{"--at", "0930", "--day", "Weekdays"},
       "--day needs a day name, Sunday to Saturday or Sun to Sat, not \"Weekdays\""},
      {{"--day", "mon"}, "--day goes only with --at HHMM or --wait"},
      {{"--now", "--at", "0930"}, "--now and --at both name the slot: give one of them"},
      {{"--find", ""}, "--find needs a part of a station name"},
      {{"--khz", "5900-6200"},
       "--khz needs one number of kHz, such as 9580 (LOW-HIGH goes with --import), not "
       "\"5900-6200\""},
      {{"--khz", "9580x"},
       "--khz needs one number of kHz, such as 9580 (LOW-HIGH goes with --import), not "
       "\"9580x\""},
      {{"--import", "f", "--now"}, "--now asks the log and goes not with --import"},
      {{"--list", "PST"}, "a query takes no time zone, nor any other word: \"PST\""},
      {{"--list", "--dry-run"}, "--dry-run goes only with --import FILE"},
  };
  for (const Case& c : cases) {
    std::string words;
    for (const std::string& w : c.words) words += " " + w;
    SCOPED_TRACE(words);
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, CommandLine::kBadUsage);
    EXPECT_EQ(line.problem, c.problem);
  }
  // --help wins over a query that would be valid without it.
  EXPECT_EQ(ParseCommandLine({"--now", "--help"}).action, CommandLine::kHelp);
  EXPECT_EQ(ParseCommandLine({"--d", "x"}).action, CommandLine::kBadOption);  // --day, --dry-run
}

// --sked takes the log query's words, the import's filters and --next;
// --khz is one number (the range N-N) or LOW-HIGH, wherever it stands.
TEST(CommandLine, SkedQueriesAndTheirFilters) {
  // --khz comes before --sked here, so whether its number is a single query frequency or a filter
  // range depends on a word that follows it.
  const CommandLine c =
      ParseCommandLine({"--khz", "9580", "--sked", "s.csv", "--at", "2337", "--day", "sat",
                        "--lang", "E,F", "--target", "Eu", "--station", "BBC", "--find", "x"});
  ASSERT_EQ(c.action, CommandLine::kSked) << c.problem;
  EXPECT_EQ(c.sked.file, "s.csv");
  // The schedule's time is counted in minutes from midnight and keeps its last digit: 2337 is 23 *
  // 60 + 37 = 1417. A log query would cut the same time down to 2330.
  EXPECT_EQ(c.sked.atMinute, 23 * 60 + 37);
  EXPECT_EQ(c.query.day, 7);
  EXPECT_EQ(c.filter.languages, (std::vector<std::string>{"E", "F"}));
  EXPECT_EQ(c.filter.targets, std::vector<std::string>{"Eu"});
  // --station and --find both look for a part of a station name but are kept apart, one in the
  // filter and one in the query, so neither overwrites the other.
  EXPECT_EQ(c.filter.station, "BBC");
  EXPECT_EQ(c.query.station, "x");
  EXPECT_TRUE(c.filter.khzRange);
  // A single number becomes a range whose two ends are equal, so 9580 is stored as 9580 to 9580.
  EXPECT_EQ(c.filter.lowKhz, 9580);
  EXPECT_EQ(c.filter.highKhz, 9580);

  const CommandLine range = ParseCommandLine({"--sked", "s", "--khz=5900-6200", "--next", "1440"});
  ASSERT_EQ(range.action, CommandLine::kSked) << range.problem;
  EXPECT_EQ(range.filter.lowKhz, 5900);
  EXPECT_EQ(range.filter.highKhz, 6200);
  // 1440 minutes, a whole day, is the largest value --next takes; 1441 is refused in the next
  // test.
  EXPECT_EQ(range.sked.next, 1440);
  // -1 says that no --at was given. Zero could not say so, because it is the minute of midnight.
  EXPECT_EQ(range.sked.atMinute, -1);
  // Without FILE (the next word an option, or none) ORLX_SKED names it.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--sked"},
                                                {"--sked", "--now"},
                                                {"--sked="},
                                                {"--now", "--sked"}}) {
    const CommandLine env = ParseCommandLine(words);
    EXPECT_EQ(env.action, CommandLine::kSked) << words[0] << " " << env.problem;
    // The name stays empty and the words are still accepted, unlike --import, which is refused
    // without a file. In "--sked --now" the second word must be read as an option, not as the name
    // of the schedule.
    EXPECT_EQ(env.sked.file, "");
  }
}

// Two messages exist for a bad --khz: "6200-5900" has the form of a range but runs backwards and
// gets the LOW-HIGH text, while "95x" is neither a number nor a range and gets the text that
// offers both.
TEST(CommandLine, SkedMistakesAreUsageErrors) {
  struct Case {
    std::vector<std::string> words;
    std::string problem;
  } cases[] = {
      {{"--sked", "s", "--next", "0"}, "--next needs minutes from 1 to 1440, not \"0\""},
      {{"--sked", "s", "--next", "1441"}, "--next needs minutes from 1 to 1440, not \"1441\""},
      {{"--sked", "s", "--next"}, "--next needs minutes from 1 to 1440"},
      {{"--next", "30"}, "--next goes only with --sked FILE"},
      {{"--sked", "s", "--now", "--next", "30"},
       "--now and --next ask two things: give one of them"},
      {{"--sked", "s", "--now", "--at", "0930"},
       "--now and --at both name the slot: give one of them"},
      {{"--sked", "s", "--khz", "6200-5900"},
       "--khz needs LOW-HIGH in kHz, such as 5900-6200, not \"6200-5900\""},
      {{"--sked", "s", "--khz", "95x"},
       "--khz needs a number of kHz or LOW-HIGH, such as 9580 or 5900-6200, not \"95x\""},
      {{"--sked", "s", "--dry-run"}, "--dry-run goes only with --import FILE"},
      {{"--sked", "s", "--import", "f"}, "--sked asks a schedule and goes not with --import"},
      {{"--sked", "s", "PST"}, "a query takes no time zone, nor any other word: \"PST\""},
      {{"--sked", "s", "--rig-model", "1"},
       "--rig-model does not go with a query such as --sked (only --tuned reads the receiver, "
       "--tune with --wait tunes it)"},
      {{"--now", "--lang", "E"}, "--lang goes only with --import FILE or --sked FILE"},
  };
  for (const Case& c : cases) {
    // PrintToString shows the list with each word in quotes, so empty words and words with blanks
    // can be told apart in a failure.
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, CommandLine::kBadUsage);
    EXPECT_EQ(line.problem, c.problem);
  }
}

// --wait takes the filters of the log's query or of --sked, --before MIN
// and --tune with the rig options; nothing that asks an answer now.
TEST(CommandLine, WaitTakesTheFiltersBeforeAndTune) {
  const CommandLine log =
      ParseCommandLine({"--wait", "--find", "bbc", "--khz", "9580", "--day", "sat", "--before",
                        "120", "--tune", "--rig-model", "2", "--rig-port", "localhost:4532"});
  // Waiting has no action of its own: the result is still kQuery, or kSked for the schedule below,
  // and wait.on marks the difference. Code that acts on the action has to look at that flag too.
  EXPECT_EQ(log.action, CommandLine::kQuery) << log.problem;
  EXPECT_TRUE(log.wait.on);
  EXPECT_TRUE(log.wait.tune);
  // 120 is the largest lead accepted; the table below refuses 121.
  EXPECT_EQ(log.wait.before, 120);
  EXPECT_EQ(log.query.khz, 9580);
  EXPECT_EQ(log.query.day, 7);
  EXPECT_EQ(log.rig.port, "localhost:4532");
  const CommandLine sked =
      ParseCommandLine({"--sked", "s", "--wait", "--lang", "E", "--target", "Eu", "--khz", "9580"});
  EXPECT_EQ(sked.action, CommandLine::kSked) << sked.problem;
  EXPECT_TRUE(sked.wait.on);
  // Without --before the lead is 0 minutes.
  EXPECT_EQ(sked.wait.before, 0);
  // With --sked the single frequency is stored in the filter as a range, whereas the log's wait
  // above finds it in query.khz.
  EXPECT_TRUE(sked.filter.khzRange);

  struct Case {
    std::vector<std::string> words;
    // "--before -1" shows that a word starting with a dash can still be a value: it is taken by
    // --before and refused for its range, with "-1" quoted. The row "--csv --wait" shows that the
    // clash is reported from --wait's side even when the other option was typed first.
    std::string problem;
  } cases[] = {
      {{"--wait", "--before", "121"}, "--before needs minutes from 0 to 120, not \"121\""},
      {{"--wait", "--before", "-1"}, "--before needs minutes from 0 to 120, not \"-1\""},
      {{"--before", "5"}, "--before goes only with --wait"},
      {{"--tune", "--rig-model", "1"}, "--tune goes only with --wait"},
      {{"--wait", "--tune"}, "--tune tunes the receiver and needs --rig-model N"},
      {{"--wait", "--rig-model", "1"},
       "--rig-model does not go with a query such as --wait (only --tuned reads the receiver, "
       "--tune with --wait tunes it)"},
      {{"--wait", "--now"}, "--wait waits for the next start and goes not with --now"},
      {{"--sked", "s", "--next", "5", "--wait"},
       "--wait waits for the next start and goes not with --next"},
      {{"--wait", "--at", "1400"}, "--wait waits for the next start and goes not with --at"},
      {{"--csv", "--wait"}, "--wait waits for the next start and goes not with --csv"},
      {{"--wait", "--tuned", "--rig-model", "1"},
       "--wait waits for the next start and goes not with --tuned"},
      {{"--wait", "--lang", "E"}, "--lang goes only with --import FILE or --sked FILE"},
      {{"--sked", "s", "--wait", "--qth", "JO62qm"},
       "--wait waits for the next start and goes not with --qth"},
      {{"--wait", "EST"}, "a query takes no time zone, nor any other word: \"EST\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandLine line = ParseCommandLine(c.words);
    EXPECT_EQ(line.action, CommandLine::kBadUsage);
    EXPECT_EQ(line.problem, c.problem);
  }
}

// -s (--no-messages) goes with an import and with every query, the log's
// and the schedule's, wherever it stands; anywhere else it is a usage error.
TEST(CommandLine, NoMessagesGoesWithTheImportAndTheQueries) {
  struct Case {
    std::vector<std::string> words;
    CommandLine::Action action;
    // Compared on refused rows too. A lone -s is a usage error and yet leaves the flag set, while
    // "--no-messages=yes" is refused for its value and leaves it false.
    bool noMessages;
    std::string problem;
  } cases[] = {
      {{"--sked", "s", "-s"}, CommandLine::kSked, true, ""},
      {{"-s", "--sked", "s", "--now"}, CommandLine::kSked, true, ""},
      {{"-s", "--sked"}, CommandLine::kSked, true, ""},  // FILE from ORLX_SKED
      {{"--sked", "s"}, CommandLine::kSked, false, ""},
      {{"--import", "f", "--no-messages"}, CommandLine::kImport, true, ""},
      {{"--list", "-s"}, CommandLine::kQuery, true, ""},
      {{"--find", "x", "--no-m", "-C", "d"}, CommandLine::kQuery, true, ""},
      {{"-s"},
       CommandLine::kBadUsage,
       true,
       "--no-messages goes only with --import FILE, --sked FILE or a query"},
      {{"pst", "-s"},
       CommandLine::kBadUsage,
       true,
       "--no-messages goes only with --import FILE, --sked FILE or a query"},
      {{"--list", "--no-messages=yes"},
       CommandLine::kBadUsage,
       false,
       "--no-messages takes no value"},
      {{"--no"}, CommandLine::kBadOption, false, ""},  // --now or --no-messages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandLine got = ParseCommandLine(c.words);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.problem, c.problem);
    EXPECT_EQ(got.noMessages, c.noMessages);
  }
}

// -C DIR goes with every mode, in every form the other options take; each
// one given is entered in turn. Its mistakes are usage errors.
TEST(CommandLine, DirectoryGoesWithEveryMode) {
  using Dirs = std::vector<std::string>;
  struct Case {
    std::vector<std::string> words;
    CommandLine::Action action;
    // The folders in the order typed. "-Clogs", "-C logs", "--dir logs" and "--directory=logs"
    // must all give the same single entry.
    Dirs dirs;
    std::string problem;
  } cases[] = {
      {{"-C", "logs"}, CommandLine::kRun, {"logs"}, ""},
      {{"-Clogs", "pst"}, CommandLine::kRun, {"logs"}, ""},
      {{"pst", "--directory=logs"}, CommandLine::kRun, {"logs"}, ""},
      {{"--dir", "logs", "--rig-model", "2"}, CommandLine::kRun, {"logs"}, ""},
      {{"-C", "/a", "-C", "b"}, CommandLine::kRun, {"/a", "b"}, ""},
      {{"--import", "s.csv", "-C", "logs", "--lang", "E"}, CommandLine::kImport, {"logs"}, ""},
      {{"--find", "bbc", "-C", "logs"}, CommandLine::kQuery, {"logs"}, ""},
      {{"-C", "logs", "--now"}, CommandLine::kQuery, {"logs"}, ""},
      {{"-C", "logs", "--help"}, CommandLine::kHelp, {"logs"}, ""},
      {{"-C"}, CommandLine::kBadUsage, {}, "--directory needs a folder"},
      {{"--list", "-C", "--now"}, CommandLine::kBadUsage, {}, "--directory needs a folder"},
      {{"--directory="}, CommandLine::kBadUsage, {}, "--directory needs a folder"},
      {{"-C", ""}, CommandLine::kBadUsage, {}, "--directory needs a folder"},
      {{"--d", "logs"}, CommandLine::kBadOption, {}, ""},  // --day, --directory or --dry-run
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    const CommandLine got = ParseCommandLine(c.words);
    EXPECT_EQ(got.action, c.action);
    EXPECT_EQ(got.problem, c.problem);
    // For refused rows the empty list in the table is only a filler, so the folders are not
    // compared there. The help row is compared: -C is stored even when nothing but the help was
    // asked for.
    if (c.action != CommandLine::kBadUsage && c.action != CommandLine::kBadOption) {
      // The order matters as well as the contents: with "/a" and then "b", the relative second
      // folder counts from the first once that has been entered, so swapping them would lead
      // elsewhere.
      EXPECT_EQ(got.directories, c.dirs);
    }
  }
  // The folder is no zone word: the run's tail holds only the zone.
  EXPECT_EQ(ParseCommandLine({"-C", "logs", "pst"}).tail, " pst");
}
