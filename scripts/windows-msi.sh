#!/usr/bin/env bash
# Makes the Windows installer, dravel-<version>-windows-x86_64.msi, in the current directory (or
# in $1), from the same files as the portable download: scripts/windows-zip.sh makes the zip
# there first, and the installer holds what the zip holds. The installer is per user: it needs no
# administrator, installs into %LOCALAPPDATA%\Programs\Dravel and puts a shortcut "Dravel" with
# the program's icon into the user's Start menu. Its upgrade code is fixed, so a newer
# installer replaces an older one (and an older one refuses to replace a newer). Uninstalling
# removes the files, the shortcut and the entry in Installed apps; the window's settings in
# HKEY_CURRENT_USER\Software\Pennick\Dravel stay. Built with wixl (msitools).
set -euo pipefail
out=$(realpath "${1:-.}")
cd "$(dirname "$0")/.."

# The one upgrade code of Dravel's installers: never change it, or a new installer installs
# beside the old one instead of replacing it.
upgrade_code=574CC97C-14DD-4CC6-B5A7-483E7F9F6AA3

scripts/install-deps.sh windows >&2
version=$(scripts/project-fact.sh version)
name=dravel-$version-windows-x86_64

work=$(mktemp -d "${TMPDIR:-/tmp}/dravel-msi-XXXXXX")
trap 'rm -rf "$work"' EXIT
zip=$(scripts/windows-zip.sh "$out" | tail -1)
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$work"
stage=$work/$name
ico=build-windows-zip/app/dravel.ico
[ -f "$ico" ] || { echo "$0: no $ico from the zip's build" >&2; exit 1; }
cp "$ico" "$work/dravel.ico"

# Every file but dravel.exe (which carries the shortcut) as a component of its own, 64-bit.
(cd "$stage" && find . -type f ! -path ./dravel.exe | sed 's|^\./||' | LC_ALL=C sort) |
    sed "s|^|$stage/|" |
    wixl-heat --prefix "$stage/" --directory-ref INSTALLDIR --var var.SourceDir \
        --component-group Files --win64 >"$work/files.wxs"

cat >"$work/dravel.wxs" <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Dravel" Language="1033" Version="$version" Manufacturer="Pennick"
           UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perUser"
             Description="Dravel $version" Manufacturer="Pennick"/>
    <MajorUpgrade DowngradeErrorMessage="A newer version of Dravel is already installed."/>
    <Media Id="1" Cabinet="dravel.cab" EmbedCab="yes"/>
    <Icon Id="dravel.ico" SourceFile="dravel.ico"/>
    <Property Id="ARPPRODUCTICON" Value="dravel.ico"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="LocalAppDataFolder">
        <Directory Id="UserPrograms" Name="Programs">
          <Directory Id="INSTALLDIR" Name="Dravel">
            <Component Id="Program" Guid="*" Win64="yes">
              <File Id="DravelExe" Name="dravel.exe" Source="\$(var.SourceDir)/dravel.exe" KeyPath="yes">
                <Shortcut Id="StartMenuShortcut" Directory="ProgramMenuFolder" Name="Dravel"
                          Description="Dravel reference viewer" WorkingDirectory="INSTALLDIR"
                          Icon="dravel.ico" IconIndex="0" Advertise="no"/>
              </File>
            </Component>
          </Directory>
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
    </Directory>
    <Feature Id="Dravel" Level="1">
      <ComponentRef Id="Program"/>
      <ComponentGroupRef Id="Files"/>
    </Feature>
  </Product>
</Wix>
EOF

# wixl takes the files by paths relative to where it runs.
(cd "$work" && wixl -a x64 -D SourceDir="$name" -D Win64=yes -o "$out/$name.msi" dravel.wxs files.wxs)
echo "$out/$name.msi"
