// The app's activity: loads the native game and offers the share dialog the game asks for.
package com.qv.flb;

import android.app.Activity;
import android.content.Intent;
import android.net.Uri;
import android.os.Bundle;

import java.io.File;

public final class Flitterbug extends Activity {
    private static Flitterbug instance;
    private FlyFeastView view;

    static {
        System.loadLibrary("flyfeast");
    }

    /** The running activity; the native game calls this through its Java bridge. */
    public static Object getInstance() {
        return instance;
    }

    @Override
    protected void onCreate(Bundle state) {
        super.onCreate(state);
        instance = this;
        view = new FlyFeastView(this, new FlyFeastRenderer(getResources().getDisplayMetrics().widthPixels,
                getResources().getDisplayMetrics().heightPixels));
        setContentView(view);
    }

    @Override
    protected void onPause() {
        view.onPause();
        super.onPause();
    }

    @Override
    protected void onResume() {
        super.onResume();
        view.onResume();
    }

    @Override
    protected void onDestroy() {
        if (instance == this) {
            instance = null;
        }
        super.onDestroy();
    }

    /** Shares the screenshot the game saved in its writable folder; `kind` says which screen asked. */
    public void cppDialog(final int kind) {
        runOnUiThread(() -> {
            File shot = new File(getFilesDir(), "screenshot.jpg");
            Intent send = new Intent(Intent.ACTION_SEND);
            send.setType("image/jpeg");
            send.putExtra(Intent.EXTRA_STREAM, Uri.fromFile(shot));
            startActivity(Intent.createChooser(send, null));
        });
    }
}
