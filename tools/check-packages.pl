#!/usr/bin/perl
# Fails when a build used a file of a Debian package that setup.sh does not bring in, as Debian's
# builders refuse a build whose declared dependencies are incomplete. What the build used: the
# headers its compiler read (the compiler's dependency files), what it linked (the link lines), the
# code generators it ran (their settings) and the programs named: the build's own tools and those
# the tests start. What CMake's cache merely found is not used, unless one of these names it.
# What setup.sh brings in: its packages, what they depend on, and what a minimal Debian has.
#
#   check-packages.pl --setup setup.sh --build DIR [--program NAME or PATH]... [--leave-out PACKAGE]...
#
# --leave-out drops a package from setup.sh's list, to show what the build would lack without it.
use strict;
use warnings;
use Cwd qw(realpath);
use Getopt::Long;

my ($setup, $build, @programs, @leftOut);
my $dpkg = '/var/lib/dpkg';
GetOptions('setup=s' => \$setup, 'build=s' => \$build, 'program=s' => \@programs,
           'leave-out=s' => \@leftOut, 'dpkg=s' => \$dpkg)
  && $setup && $build or die "usage: $0 --setup setup.sh --build DIR [--program NAME]... [--leave-out PACKAGE]...\n";

sub bare { my ($name) = @_; $name =~ s/:.*//; $name }

# setup.sh's list, as the scripts read it.
open(my $list, '-|', 'bash', '-c', 'source "$1" && printf "%s\n" "${PACKAGES[@]}"', 'bash', $setup)
  or die "cannot read $setup\n";
chomp(my @wanted = <$list>);
close($list) && @wanted or die "no packages in $setup\n";
my %leftOut = map { $_ => 1 } @leftOut;
@wanted = grep { !$leftOut{$_} } @wanted;

# What dpkg has installed, each with its dependencies.
my (%installed, %depends, %providers, @base);
{
  local $/ = '';
  open(my $status, '<', "$dpkg/status") or die "cannot read $dpkg/status\n";
  while (my $stanza = <$status>) {
    $stanza =~ s/\n\s+/ /g; # folded fields
    my %field = $stanza =~ /^([\w-]+):\s*(.*)$/mg;
    next unless ($field{Status} // '') =~ /\binstalled$/ && $field{Package};
    my $name = $field{Package};
    $installed{$name} = 1;
    $depends{$name} = join(', ', grep { defined } @field{qw(Pre-Depends Depends)});
    push @{$providers{bare($_)}}, $name for map { s/\s*\(.*//r } split /\s*,\s*/, $field{Provides} // '';
    # A minimal Debian (debootstrap's minbase) has every required and essential package.
    push @base, $name if ($field{Essential} // '') eq 'yes' || ($field{Priority} // '') eq 'required';
  }
}

# The closure, each alternative taken as apt takes it: the first that can be had.
my %brought;
my @next = (@wanted, @base);
while (defined(my $name = shift @next)) {
  next if $brought{$name}++;
  for my $group (split /\s*,\s*/, $depends{$name} // '') {
    for my $choice (split /\s*\|\s*/, $group) {
      my $wanted = bare($choice =~ s/\s*[(\[].*//r);
      my ($had) = grep { $installed{$_} } $wanted, @{$providers{$wanted} // []};
      if ($had) { push @next, $had; last }
    }
  }
}

# The files the build used, as absolute paths outside its own trees.
my %used;
my @own = map { realpath($_) // $_ } $build, ($setup =~ s{/?[^/]*$}{}r || '.');
sub note {
  my ($path, $why) = @_;
  return if grep { index($path, "$_/") == 0 } @own;
  $used{$path} //= $why if -f $path;
}
# (find, not File::Find: a minimal Debian has only perl-base.)
open(my $found, '-|', 'find', $build, '-type', 'f', '(', '-name', '*.o.d', '-o', '-name', 'link.txt', '-o',
     '-name', 'build.make', '-o', '-name', 'AutogenInfo.json', ')') or die "cannot search $build\n";
while (my $file = <$found>) {
  chomp $file;
  open(my $in, '<', $file) or next;
  my $text = do { local $/; <$in> };
  note($1, $file) while $text =~ m{(?<![\w.~-])(/(?:usr|lib|lib64|bin|sbin|etc|opt)/[^\s"',;:\\]+)}g;
}
for my $program (@programs) {
  my ($path) = grep { -f && -x } $program =~ m{/} ? $program : map { "$_/$program" } split /:/, $ENV{PATH} // '';
  if ($path) { note($path, "the program $program") } else { $used{"(program) $program"} = 'not found' }
}

# Every file dpkg installed, by its owner.
my %owner;
opendir(my $info, "$dpkg/info") or die "cannot read $dpkg/info\n";
for my $entry (readdir $info) {
  next unless $entry =~ /^(.+)\.list$/;
  my $package = bare($1);
  open(my $files, '<', "$dpkg/info/$entry") or next;
  while (my $file = <$files>) { chomp $file; $owner{$file} //= $package }
}

# A path as dpkg may know it: as written with its ".." taken out, through its links, and with or
# without /usr where the two are one (merged /usr).
sub owner {
  my ($path) = @_;
  my $plain = $path;
  1 while $plain =~ s{/[^/]+/\.\.(?=/|$)}{};
  for my $form ($plain, realpath($path) // ()) {
    for my $each ($form, $form =~ m{^/usr(/(?:bin|sbin|lib\w*)/.*)} ? $1 : "/usr$form") {
      return $owner{$each} if $owner{$each};
    }
  }
  undef;
}

my @faults;
for my $path (sort keys %used) {
  my $package = $path =~ /^\(program\)/ ? undef : owner($path);
  if (!$package) {
    push @faults, "$path: in no Debian package ($used{$path})";
  } elsif (!$brought{$package}) {
    push @faults, "$package: not brought in by setup.sh, yet the build used $path ($used{$path})";
  }
}
if (@faults) {
  print "$_\n" for @faults;
  exit 1;
}
printf "every one of the %d files the build used comes from a package setup.sh brings in\n", scalar keys %used;
