// The game's GL view: hands fingers and the back and menu keys to the native game on the GL thread.
package com.qv.flb;

import android.content.Context;
import android.opengl.GLSurfaceView;
import android.view.KeyEvent;
import android.view.MotionEvent;

public final class FlyFeastView extends GLSurfaceView {
    public FlyFeastView(Context context, FlyFeastRenderer renderer) {
        super(context);
        setEGLContextClientVersion(2);
        setRenderer(renderer);
        setFocusableInTouchMode(true);
    }

    @Override
    public boolean onTouchEvent(MotionEvent event) {
        final int phase;
        boolean onlyChanged = false;
        switch (event.getActionMasked()) {
            case MotionEvent.ACTION_DOWN:
            case MotionEvent.ACTION_POINTER_DOWN:
                phase = FlyFeastNative.TOUCH_DOWN;
                onlyChanged = true;
                break;
            case MotionEvent.ACTION_MOVE:
                phase = FlyFeastNative.TOUCH_MOVE;
                break;
            case MotionEvent.ACTION_UP:
            case MotionEvent.ACTION_POINTER_UP:
                phase = FlyFeastNative.TOUCH_UP;
                onlyChanged = true;
                break;
            case MotionEvent.ACTION_CANCEL:
                phase = FlyFeastNative.TOUCH_CANCEL;
                break;
            default:
                return super.onTouchEvent(event);
        }
        // Down and up name the one finger that changed; move and cancel carry them all.
        final int first = onlyChanged ? event.getActionIndex() : 0;
        final int count = onlyChanged ? 1 : event.getPointerCount();
        final int[] ids = new int[count];
        final float[] xs = new float[count];
        final float[] ys = new float[count];
        for (int i = 0; i < count; ++i) {
            ids[i] = event.getPointerId(first + i);
            xs[i] = event.getX(first + i);
            ys[i] = event.getY(first + i);
        }
        queueEvent(() -> FlyFeastNative.nativeTouches(phase, ids, xs, ys));
        return true;
    }

    @Override
    public boolean onKeyDown(int keyCode, KeyEvent event) {
        if (keyCode != KeyEvent.KEYCODE_BACK && keyCode != KeyEvent.KEYCODE_MENU) {
            return super.onKeyDown(keyCode, event);
        }
        queueEvent(() -> FlyFeastNative.nativeKeyDown(keyCode));
        return true;
    }

    @Override
    public void onPause() {
        queueEvent(FlyFeastNative::nativeOnPause);
        super.onPause();
    }

    @Override
    public void onResume() {
        super.onResume();
        queueEvent(FlyFeastNative::nativeOnResume);
    }
}
